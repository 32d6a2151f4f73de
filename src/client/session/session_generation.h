#pragma once
#include <QtGlobal>
#include <memory>

namespace mirvane {

// Taken when async work for the signed-in session starts; tells the work, when it
// resumes, whether that session still lasts. A default ticket follows no session and
// is always current (transports that do not track one).
class SessionTicket {
public:
    SessionTicket() = default;

    bool isCurrent() const
    {
        if (!m_tracked)
            return true;
        const auto counter = m_counter.lock();
        return counter && *counter == m_value;
    }

private:
    friend class SessionGeneration;
    SessionTicket(std::weak_ptr<const quint64> counter, quint64 value)
        : m_counter(std::move(counter)), m_value(value), m_tracked(true)
    {
    }

    std::weak_ptr<const quint64> m_counter;
    quint64 m_value = 0;
    bool m_tracked = false;
};

// Counts the ends of sessions. Every ticket taken before advance() (and every ticket
// once this object is gone) is no longer current, so late replies of a session that
// ended, or of a client UI that was rebuilt, are dropped instead of written.
class SessionGeneration {
public:
    SessionTicket ticket() const { return SessionTicket(m_counter, *m_counter); }
    void advance() { ++*m_counter; }

private:
    std::shared_ptr<quint64> m_counter = std::make_shared<quint64>(0);
};

} // namespace mirvane
