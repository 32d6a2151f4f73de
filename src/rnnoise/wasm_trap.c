// A trap inside the translated module is a bug, never an expected outcome: stop here.
#include <stdio.h>
#include <stdlib.h>
#include <wasm-rt.h>

void mirvane_wasm_trap(wasm_rt_trap_t code)
{
    fprintf(stderr, "rnnoise: WebAssembly trap %d\n", (int)code);
    abort();
}
