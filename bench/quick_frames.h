#pragma once
// Frame timing for the view benchmarks: waiting for a window's next frame and medians.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QQuickWindow>
#include <algorithm>
#include <ctime>

namespace mirvane::bench {

// Waits for the window's next frame; the milliseconds since `since` started, or -1.
inline double untilFrame(QQuickWindow &view, const QElapsedTimer &since)
{
    bool swapped = false;
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    view.update();
    QElapsedTimer guard;
    guard.start();
    while (!swapped && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(connection);
    // No event loop runs here, and processEvents() outside one never deletes: delete what
    // the views released (list delegates scrolled away) as the application's loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return swapped ? double(since.nsecsElapsed()) / 1e6 : -1;
}

// The process's own CPU time in milliseconds: on a shared machine the wall time also
// holds the wait for a core.
inline double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace mirvane::bench
