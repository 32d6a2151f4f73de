#include "host/startup_trace.h"

#include <QDateTime>
#include <QQuickWindow>
#include <cstdio>

namespace mirvane::host {

void traceFirstFrame(QQuickWindow *window)
{
    if (qEnvironmentVariable("MIRVANE_TRACE_STARTUP") != QLatin1String("1"))
        return;
    std::fprintf(stderr, "mirvane: started %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        std::fprintf(stderr, "mirvane: first frame %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        QObject::disconnect(*connection);
        delete connection;
    });
}

} // namespace mirvane::host
