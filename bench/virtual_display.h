#pragma once
// For the benchmarks that need an X11 display: without one, the program runs itself again
// on a virtual one (tests/support/with-xvfb.sh). Needs MIRVANE_SOURCE_DIR.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace mirvane::bench {

// Returns only when there is a display (or the relaunch failed: false).
inline bool ensureDisplay(char **argv)
{
    const char *display = std::getenv("DISPLAY");
    if ((display && *display) || std::getenv("MIRVANE_BENCH_XVFB"))
        return true;
    setenv("MIRVANE_BENCH_XVFB", "1", 1);
    const char *wrapper = MIRVANE_SOURCE_DIR "/tests/support/with-xvfb.sh";
    execl(wrapper, wrapper, argv[0], static_cast<char *>(nullptr));
    std::perror("with-xvfb.sh");
    return false;
}

} // namespace mirvane::bench
