/*
 * Turns screen-share preferences into capture and publish settings. The resolution name picks a
 * frame size, and with the frame rate a bitrate and content hint, where 60 fps or more is the fast
 * tier. Also builds the surface label and the profile text shown for a share.
 */
#include "client/voice/screen_share_options.h"

#include "client/i18n/translate.h"
#include "client/state/voice_store.h"

#include <QSize>

namespace mirvane::screenshare {

namespace {

// Any name other than 720p or 900p, empty included, gives 1920x1080.
QSize frameSize(const QString &resolution)
{
    if (resolution == QLatin1String("720p"))
        return {1280, 720};
    if (resolution == QLatin1String("900p"))
        return {1600, 900};
    return {1920, 1080};
}

} // namespace

QString contentHint(const QString &resolution, int frameRate)
{
    // The frame rate is checked first, so 720p at 60 fps gives "motion".
    if (frameRate >= 60)
        return QStringLiteral("motion");
    // Only the exact string "1080p" gets "detail"; any other name under 60 fps gives "text", even
    // one that frameSize and maxBitrate treat as 1080p.
    return resolution == QLatin1String("1080p") ? QStringLiteral("detail") : QStringLiteral("text");
}

int maxBitrate(const QString &resolution, int frameRate)
{
    // 900p at 60 fps gives 5500000; 1080p at 30 fps gives 5000000.
    const bool fast = frameRate >= 60;
    if (resolution == QLatin1String("720p"))
        return fast ? 4000000 : 2500000;
    if (resolution == QLatin1String("900p"))
        return fast ? 5500000 : 3500000;
    return fast ? 8000000 : 5000000;
}

ScreenShareCapture captureOptions(const ScreenSharePreferences &preferences, const ScreenSource &source)
{
    const QSize size = frameSize(preferences.resolution);
    ScreenShareCapture capture;
    capture.source = source;
    capture.width = size.width();
    capture.height = size.height();
    // The frame rate is taken unchanged, with no clamping.
    capture.frameRate = preferences.frameRate;
    capture.contentHint = contentHint(preferences.resolution, preferences.frameRate);
    capture.includeAudio = preferences.includeAudio;
    return capture;
}

ScreenSharePublish publishOptions(const ScreenSharePreferences &preferences)
{
    // The publish frame-rate cap equals the preferred frame rate.
    return ScreenSharePublish{maxBitrate(preferences.resolution, preferences.frameRate), preferences.frameRate};
}

ScreenSharePreferences withDerivedHint(ScreenSharePreferences preferences)
{
    // Re-derived so the stored hint always matches the current resolution and frame rate.
    preferences.contentHint = contentHint(preferences.resolution, preferences.frameRate);
    return preferences;
}

QString surfaceLabel(const QString &displaySurface)
{
    // Only these three names become translation keys; anything else uses the default key.
    if (displaySurface == QLatin1String("browser") || displaySurface == QLatin1String("window")
        || displaySurface == QLatin1String("monitor"))
        return i18n::translate(QStringLiteral("voice.screenShare.surface.") + displaySurface);
    return i18n::translate(QStringLiteral("voice.screenShare.surface.default"));
}

QString profileText(const ScreenSharePreferences &preferences)
{
    // 720p at 60 gives "720p • 60 FPS".
    return preferences.resolution + QStringLiteral(" • ") + QString::number(preferences.frameRate)
        + QStringLiteral(" FPS");
}

} // namespace mirvane::screenshare
