#pragma once
#include <QString>
#include <QStringList>

namespace mirvane::host {

// The arguments a restarted program gets: this process's own, without the program path and
// without deep links (their codes are spent).
QStringList restartArguments(const QStringList &processArguments);

// Starts `launcher` detached and ends this process's event loop with status 0. False (and
// nothing ends) when it cannot be started.
bool restartInto(const QString &launcher, const QStringList &arguments);

} // namespace mirvane::host
