#pragma once
#include <QSize>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace mirvane {

// The stream a screen cast session started: the PipeWire node and what the portal said
// about it (the size may be unknown).
struct ScreenCastStream {
    std::uint32_t node = 0;
    QSize size;
    QString surface; // "monitor", "window", or empty when the portal did not say
};

// The first stream of a Start response's `streams` (a(ua{sv})); nullopt when the value is
// missing or not of that shape. Sizes outside 1..16384 are left unknown.
std::optional<ScreenCastStream> firstScreenCastStream(const QVariant &streams);

// The portal's source types (a bit mask) as a surface: "monitor", "window" or empty.
QString screenCastSurface(uint sourceType);

} // namespace mirvane
