#pragma once
#include <QImage>
#include <QString>
#include <memory>

namespace mirvane {

// A surface the platform can capture: a whole screen or one top-level window.
struct ScreenSource {
    enum class Kind { Screen, Window };
    Kind kind = Kind::Screen;
    QString id;    // screen name, or the window id in decimal
    QString label; // what the picker showed
};

// How the chosen source is captured and published (built from the user's preferences).
struct ScreenShareCapture {
    ScreenSource source;
    int width = 1920;
    int height = 1080;
    int frameRate = 30;
    QString contentHint;        // "motion", "detail" or "text"
    bool includeAudio = false;  // system audio, when the platform has a monitor source
};

struct ScreenSharePublish {
    int maxBitrate = 5000000; // bit/s
    int maxFramerate = 30;
};

// The failure text of a start the user cancelled or refused; shown to nobody.
inline QString screenShareCancelled() { return QStringLiteral("cancelled"); }

// Receives the frames of a video track (a remote one, or the own share's preview), ready to
// draw, on a media thread (never the client thread; the receiver must not wait on it).
class VideoFrameSink {
public:
    virtual ~VideoFrameSink() = default;
    virtual void push(const QImage &frame) = 0;
    // The largest size the receiver draws frames at, in device pixels (empty: as they
    // come); larger frames may be scaled down before they are pushed. Any thread.
    virtual QSize drawSize() const { return {}; }
};
using VideoFrameSinkPtr = std::shared_ptr<VideoFrameSink>;

} // namespace mirvane
