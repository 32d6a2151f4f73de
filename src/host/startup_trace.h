#pragma once

class QQuickWindow;

namespace mirvane::host {

// With MIRVANE_TRACE_STARTUP=1, writes the wall-clock time (ms since the epoch) of the
// window's first rendered frame to stderr: "mirvane: first frame <ms>".
void traceFirstFrame(QQuickWindow *window);

} // namespace mirvane::host
