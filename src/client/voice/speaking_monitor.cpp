/*
 * Decides each 16 ms frame whether the local user is speaking from the level, mute state and time
 * of the last loud frame, and reports it through the speaking hook until stop.
 */
#include "client/voice/speaking_monitor.h"

namespace mirvane {

SpeakingMonitor::SpeakingMonitor(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    m_clock.start();
    if (!m_hooks.nowMs)
        m_hooks.nowMs = [this] { return m_clock.elapsed(); };
    m_timer.setInterval(16);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpeakingMonitor::frame);
    m_timer.start();
}

void SpeakingMonitor::frame()
{
    if (m_stopped)
        return;
    const qint64 now = m_hooks.nowMs();
    if (m_hooks.level() > loudLevel)
        m_lastLoud = now;
    // Loud at 1000 ms: a frame at 1170 reports speaking, one at 1180 does not; mute always reports
    // false.
    const bool speaking = !m_hooks.isMuted() && m_lastLoud && now - *m_lastLoud < holdMs;
    m_hooks.speaking(speaking);
}

void SpeakingMonitor::stop()
{
    if (m_stopped)
        return;
    // Set first so later frames and repeated stops do nothing.
    m_stopped = true;
    m_timer.stop();
    m_hooks.speaking(false);
}

} // namespace mirvane
