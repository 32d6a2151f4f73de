/*
 * Fits a source size into bounds, keeping the aspect ratio and making both sides even.
 */
#include "client/voice/capture/capture_size.h"

#include <algorithm>
#include <cmath>

namespace mirvane {

QSize fitCaptureSize(QSize source, QSize bounds)
{
    if (source.width() <= 0 || source.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    const double scale = std::min({1.0, double(bounds.width()) / source.width(),
                                   double(bounds.height()) / source.height()});
    // Rounded down to even: I420 halves both sides for the chroma planes.
    const auto even = [](double side, int limit) {
        // The 1e-6 absorbs floating-point error just below a whole number; for example, a 1001x601
        // source within larger bounds keeps scale 1 and becomes 1000x600.
        int value = int(std::floor(side + 1e-6)) & ~1;
        value = std::min(value, limit & ~1);
        return std::max(2, value);
    };
    return {even(source.width() * scale, bounds.width()), even(source.height() * scale, bounds.height())};
}

} // namespace mirvane
