#include "host/startup_trace.h"

#include <QDateTime>
#include <QQuickWindow>
#include <cstdio>

namespace mirvane::host {

namespace {

bool tracing()
{
    return qEnvironmentVariable("MIRVANE_TRACE_STARTUP") == QLatin1String("1");
}

} // namespace

void traceStarted()
{
    if (tracing())
        std::fprintf(stderr, "mirvane: started %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

void traceFirstFrame(QQuickWindow *window)
{
    if (!tracing())
        return;
    // The threaded render loop emits this on its own thread and the slot runs queued here, so
    // several frames can be queued before the slot first runs: the connection is broken at
    // emission instead, which also keeps it from being torn down twice.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] { std::fprintf(stderr, "mirvane: first frame %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch())); },
        static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::SingleShotConnection));
}

} // namespace mirvane::host
