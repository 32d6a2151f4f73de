/*
 * Hosts one translated RNNoise WebAssembly instance and supplies the two host imports it calls:
 * growing its linear memory and copying bytes inside it. The constructor runs the process-wide
 * runtime and module set-up once, points the host record at the module record so the imports can
 * reach the memory, instantiates, then runs the module's constructors; the destructor frees the
 * instance. Callers get states and buffers as offsets, denoise through processFrame and reach
 * samples through floats, which checks the span against the memory's current size.
 */
#include "rnnoise/rnnoise_module.h"

#include <cstring>
#include <mutex>

#include "rnnoise.h"

// The module's two imports from its JavaScript host.
struct Z_a_instance_t {
    Z_rnnoise_instance_t *module = nullptr;
};

extern "C" {

// emscripten_resize_heap: grow the memory to at least `requested` bytes; 1 on success.
u32 Z_aZ_a(Z_a_instance_t *host, u32 requested)
{
    wasm_rt_memory_t *memory = Z_rnnoiseZ_c(host->module);
    const std::uint64_t pageBytes = 65536;
    // Rounds up to whole 64 KiB pages: 65537 bytes needs 2 pages, and a size the memory already
    // covers succeeds without growing.
    const std::uint64_t wantedPages = (std::uint64_t(requested) + pageBytes - 1) / pageBytes;
    if (wantedPages <= memory->pages)
        return 1;
    return wasm_rt_grow_memory(memory, u32(wantedPages - memory->pages)) == 0xffffffffu ? 0 : 1;
}

// emscripten_memcpy_big: a copy inside the module's memory.
void Z_aZ_b(Z_a_instance_t *host, u32 destination, u32 source, u32 count)
{
    wasm_rt_memory_t *memory = Z_rnnoiseZ_c(host->module);
    // Sums in 64 bits so an offset near 4 GiB plus a count cannot wrap round and pass the check.
    if (std::uint64_t(destination) + count > memory->size || std::uint64_t(source) + count > memory->size)
        wasm_rt_trap(WASM_RT_TRAP_OOB);
    std::memmove(memory->data + destination, memory->data + source, count);
}

} // extern "C"

namespace mirvane {

struct RnnoiseModule::Instance {
    Z_rnnoise_instance_t module{};
    Z_a_instance_t host{};
};

namespace {
// The runtime's type registry and the module's static set-up are process-wide.
void initialiseRuntimeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        wasm_rt_init();
        Z_rnnoise_init_module();
    });
}
} // namespace

RnnoiseModule::RnnoiseModule() : m(std::make_unique<Instance>())
{
    initialiseRuntimeOnce();
    // Set before instantiation because the imports reach the memory only through this pointer.
    m->host.module = &m->module;
    Z_rnnoise_instantiate(&m->module, &m->host);
    Z_rnnoiseZ_d(&m->module); // the module's constructors
}

RnnoiseModule::~RnnoiseModule() { Z_rnnoise_free(&m->module); }

std::uint32_t RnnoiseModule::createState() { return Z_rnnoiseZ_f(&m->module, 0); }

void RnnoiseModule::destroyState(std::uint32_t state)
{
    if (state)
        Z_rnnoiseZ_h(&m->module, state);
}

std::uint32_t RnnoiseModule::allocate(std::size_t bytes)
{
    if (bytes > 0x7fffffffu)
        return 0;
    return Z_rnnoiseZ_g(&m->module, u32(bytes));
}

void RnnoiseModule::release(std::uint32_t address)
{
    if (address)
        Z_rnnoiseZ_i(&m->module, address);
}

float RnnoiseModule::processFrame(std::uint32_t state, std::uint32_t output, std::uint32_t input)
{
    return Z_rnnoiseZ_j(&m->module, state, output, input);
}

float *RnnoiseModule::floats(std::uint32_t address, std::size_t count)
{
    wasm_rt_memory_t *memory = Z_rnnoiseZ_c(&m->module);
    if (address == 0 || address % alignof(float) != 0
        || std::uint64_t(address) + std::uint64_t(count) * sizeof(float) > memory->size)
        return nullptr;
    return reinterpret_cast<float *>(memory->data + address);
}

} // namespace mirvane
