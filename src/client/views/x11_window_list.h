#pragma once
#include "client/voice/screen_share_media.h"

#include <QList>

namespace mirvane {

// The top-level windows the window manager lists (EWMH client list) with their titles,
// other than this program's own; empty when not on X11.
QList<ScreenSource> listShareableWindows();

} // namespace mirvane
