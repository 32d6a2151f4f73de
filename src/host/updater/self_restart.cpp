/*
 * Restarts the program: restartArguments rebuilds the command line without the program path and
 * deep links, and restartInto launches the new process detached before ending this one.
 */
#include "host/updater/self_restart.h"

#include "host/links/deep_link_service.h"

#include <QCoreApplication>
#include <QProcess>

namespace mirvane::host {

QStringList restartArguments(const QStringList &processArguments)
{
    const QStringList links = DeepLinkService::linksFromArguments(processArguments);
    QStringList arguments;
    // Starting at 1 drops the program path; each argument equal to any extracted link is left out,
    // however often it repeats.
    for (qsizetype i = 1; i < processArguments.size(); ++i) {
        if (!links.contains(processArguments.at(i)))
            arguments << processArguments.at(i);
    }
    return arguments;
}

bool restartInto(const QString &launcher, const QStringList &arguments)
{
    // The exit is queued only after a successful start, so a failed launch leaves this process
    // running.
    if (!QProcess::startDetached(launcher, arguments))
        return false;
    // Queued: the command that asked for it finishes its turn first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return true;
}

} // namespace mirvane::host
