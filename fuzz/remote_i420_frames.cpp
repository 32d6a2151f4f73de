// A received I420 frame as the media library describes it: the size and every plane's
// stride and byte count are its word. The first 16 bytes give width and height (16 bits
// each), the three strides (16 bits) and the three sizes (16 bits, in units of 16 bytes),
// the 17th the asked draw size; the planes' bytes come from the rest. Each plane ends right
// before an unreadable page, so a read past it faults even inside libyuv (which the
// sanitizer does not see into).
#include "client/voice/capture/i420_frame_draw.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

// `bytes` readable bytes followed by a page that is not.
class GuardedPlane {
public:
    explicit GuardedPlane(std::size_t bytes) : m_bytes(bytes)
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        m_mapped = (bytes + page - 1) / page * page + page;
        void *mapped = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            std::abort();
        m_base = static_cast<std::uint8_t *>(mapped);
        mprotect(m_base + m_mapped - page, page, PROT_NONE);
        m_data = m_base + m_mapped - page - bytes;
    }
    ~GuardedPlane() { munmap(m_base, m_mapped); }
    GuardedPlane(const GuardedPlane &) = delete;
    GuardedPlane &operator=(const GuardedPlane &) = delete;
    std::uint8_t *data() const { return m_data; }
    std::size_t size() const { return m_bytes; }

private:
    std::size_t m_bytes = 0;
    std::size_t m_mapped = 0;
    std::uint8_t *m_base = nullptr;
    std::uint8_t *m_data = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 17)
        return 0;
    std::uint16_t fields[8];
    std::memcpy(fields, data, sizeof(fields));
    const QSize frame(fields[0] % 2048, fields[1] % 2048);
    const std::uint8_t mode = data[16];
    const std::uint8_t *rest = data + 17;
    const std::size_t restSize = size - 17;
    const GuardedPlane buffers[3] = {GuardedPlane(std::size_t(fields[5]) * 16), GuardedPlane(std::size_t(fields[6]) * 16),
                                     GuardedPlane(std::size_t(fields[7]) * 16)};
    std::vector<VideoPlaneView> planes;
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t b = 0; restSize > 0 && b < buffers[i].size(); ++b)
            buffers[i].data()[b] = rest[b % restSize];
        planes.push_back({buffers[i].size() == 0 ? nullptr : buffers[i].data(), fields[2 + i],
                          std::uint32_t(buffers[i].size())});
    }
    const std::optional<I420Planes> checked = checkedI420Planes(frame, planes);
    if (!checked)
        return 0;
    const QSize out = (mode & 1) ? QSize(1 + mode % 97, 1 + mode % 53) : QSize();
    VideoFramePool pool;
    I420DrawScratch scratch;
    const QImage image = drawI420Frame(pool, scratch, *checked, out);
    if (image.isNull() || image.width() > frame.width() || image.height() > frame.height())
        std::abort();
    return 0;
}
