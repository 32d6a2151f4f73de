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
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        std::fprintf(stderr, "mirvane: first frame %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        QObject::disconnect(*connection);
        delete connection;
    });
}

} // namespace mirvane::host
