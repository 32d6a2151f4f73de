#pragma once

#include "seed/demo_builder.h"

#include <QList>

namespace mirvane::devservice {

// Real image files for the demo, drawn pixel by pixel at start (no fonts, no GUI needed).
// Colours are 0xRRGGBB.

// A landscape of two colours with soft round shapes; "png" or "jpeg" by the file name's ending.
DemoFile demoPicture(const QString &fileName, int width, int height, quint32 from, quint32 to);
// A 64 × 64 PNG emoji: a round face in one colour with a ring of another.
DemoFile demoEmoji(const QString &fileName, quint32 face, quint32 ring);
// A 32 × 32 animated GIF emoji whose frames cycle through the given colours.
DemoFile demoAnimatedEmoji(const QString &fileName, const QList<quint32> &colours);

// GIF89a bytes of equal-sized frames over one palette of at most 16 colours; each frame holds
// width × height palette indexes. The animation loops; delays are in hundredths of a second.
QByteArray encodeGif(int width, int height, const QList<quint32> &palette, const QList<QByteArray> &frames,
                     int delay);

} // namespace mirvane::devservice
