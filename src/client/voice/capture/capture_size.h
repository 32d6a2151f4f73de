#pragma once
#include <QSize>

namespace mirvane {

// The size a captured area of `source` is sent at: as large as fits in `bounds` keeping
// the aspect ratio, never larger than the source, both sides even and at least 2.
QSize fitCaptureSize(QSize source, QSize bounds);

} // namespace mirvane
