#include "client/realtime/hub_waiter.h"

#include <QTimer>

#include <QCoroSignal>

namespace mirvane::hub {

QCoro::Task<bool> waitFor(std::shared_ptr<Waiter> waiter, std::chrono::milliseconds timeout)
{
    if (waiter->isFinished())
        co_return !waiter->timedOut;
    // The time-out finishes the waiter itself, so the coroutine has a single way to wake up.
    QTimer timer;
    if (timeout.count() >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, waiter.get(), [w = waiter.get()] {
            if (!w->isFinished()) {
                w->timedOut = true;
                w->finish();
            }
        });
        timer.start(timeout);
    }
    co_await qCoro(waiter.get(), &Waiter::finished);
    co_return !waiter->timedOut;
}

} // namespace mirvane::hub
