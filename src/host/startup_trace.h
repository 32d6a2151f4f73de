#pragma once

class QQuickWindow;

namespace mirvane::host {

// With MIRVANE_TRACE_STARTUP=1 the host writes wall-clock times (ms since the epoch) to
// stderr: "mirvane: started <ms>" once the start-up hook is done and
// "mirvane: first frame <ms>" when the window has rendered its first frame.
void traceFirstFrame(QQuickWindow *window);
void traceStarted();

} // namespace mirvane::host
