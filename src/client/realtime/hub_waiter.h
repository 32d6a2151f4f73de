#pragma once
#include "client/realtime/hub_error.h"

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <memory>

#include <QCoroTask>

namespace mirvane::hub {

// A one-shot result that a coroutine awaits: filled by a signal handler, read after the
// wait. Awaiting coroutines keep it alive through a shared_ptr, so finishing it from a
// destructor is safe; the wake-up is queued and never re-enters the finisher.
class Waiter : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        emit finished();
    }
    void fail(HubError error)
    {
        if (m_finished)
            return;
        this->error = std::move(error);
        finish();
    }

    std::optional<HubError> error;
    bool timedOut = false;
    QJsonValue value{QJsonValue::Undefined};
    int httpStatus = 0;
    QByteArray body;

signals:
    void finished();

private:
    bool m_finished = false;
};

// True once the waiter finished; false when the timeout (if any) passed first.
QCoro::Task<bool> waitFor(std::shared_ptr<Waiter> waiter,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

} // namespace mirvane::hub
