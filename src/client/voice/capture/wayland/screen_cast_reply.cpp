/*
 * Turns the portal's D-Bus reply values into a ScreenCastStream. The Start response's `streams`
 * array is checked against its signature, only its first entry is read, and that entry's property
 * map gives an optional size and surface. A value of any other shape yields nullopt or leaves a
 * field unknown instead of failing.
 */
#include "client/voice/capture/wayland/screen_cast_reply.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QVariantMap>

namespace mirvane {

namespace {

constexpr int maxSide = 16384;

// Reads a `size` property sent as an (ii) struct. Another type, another signature or a side
// outside 1..maxSide gives an empty QSize: (0, 720) and (20000, 1080) both come out unknown.
QSize sizeOf(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ii)"))
        return {};
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> width >> height;
    argument.endStructure();
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return {};
    return QSize(width, height);
}

} // namespace

QString screenCastSurface(uint sourceType)
{
    // Only exact values match, so 3, with both bits set, gives an empty surface.
    if (sourceType == 1)
        return QStringLiteral("monitor");
    if (sourceType == 2)
        return QStringLiteral("window");
    return {};
}

std::optional<ScreenCastStream> firstScreenCastStream(const QVariant &streams)
{
    if (streams.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ua{sv})"))
        return std::nullopt;
    argument.beginArray();
    // An empty array is closed again before returning, and it reports no stream.
    if (argument.atEnd()) {
        argument.endArray();
        return std::nullopt;
    }
    ScreenCastStream stream;
    QVariantMap properties;
    argument.beginStructure();
    argument >> stream.node >> properties;
    argument.endStructure();
    // Only the first is used: one source is asked for.
    stream.size = sizeOf(properties.value(QStringLiteral("size")));
    const QVariant type = properties.value(QStringLiteral("source_type"));
    if (type.userType() == QMetaType::UInt)
        stream.surface = screenCastSurface(type.toUInt());
    return stream;
}

} // namespace mirvane
