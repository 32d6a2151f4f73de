#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace mirvane {

// The local speaking indicator: once per display frame it reads the RMS of the latest
// 512 microphone samples; above 0.018 counts as loud, and the user is speaking while
// not muted and less than 180 ms have passed since the last loud frame.
class SpeakingMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr float loudLevel = 0.018f;
    static constexpr qint64 holdMs = 180;

    struct Hooks {
        std::function<float()> level;       // RMS of the latest samples
        std::function<bool()> isMuted;      // the local participant's isMuted
        std::function<void(bool)> speaking; // writes the local participant's isSpeaking
        std::function<qint64()> nowMs;      // monotonic clock; the elapsed timer when unset
    };

    explicit SpeakingMonitor(Hooks hooks, QObject *parent = nullptr);
    // Stops the frames and marks the local participant not speaking.
    void stop();
    // One display frame (the timer calls it; tests may too).
    void frame();

private:
    Hooks m_hooks;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::optional<qint64> m_lastLoud; // none yet: the first frames count as silent
    bool m_stopped = false;
};

} // namespace mirvane
