#pragma once
#include "client/voice/screen_share_media.h"

#include <QString>

namespace mirvane {

struct ScreenSharePreferences;

namespace screenshare {

// "motion" at 60 fps or more, else "detail" for 1080p, else "text".
QString contentHint(const QString &resolution, int frameRate);
// Bits per second for a resolution and frame rate (unknown resolutions count as 1080p).
int maxBitrate(const QString &resolution, int frameRate);
// The capture and publish choices of a start from the preferences and the chosen source.
ScreenShareCapture captureOptions(const ScreenSharePreferences &preferences, const ScreenSource &source);
ScreenSharePublish publishOptions(const ScreenSharePreferences &preferences);
// The preferences with the hint derived again.
ScreenSharePreferences withDerivedHint(ScreenSharePreferences preferences);
// The translated surface label for "browser", "window", "monitor"; anything else "Screen".
QString surfaceLabel(const QString &displaySurface);
// "1080p • 30 FPS".
QString profileText(const ScreenSharePreferences &preferences);

} // namespace screenshare
} // namespace mirvane
