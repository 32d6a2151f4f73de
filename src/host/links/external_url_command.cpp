/*
 * Checks an address sent by the client and passes it to a launcher; by default that is xdg-open,
 * started detached.
 */
#include "host/links/external_url_command.h"

#include <QProcess>

namespace mirvane {

bool openUrlInDefaultBrowser(const QUrl &url)
{
    // No shell: the address is one argument whatever it holds.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

CommandResult openExternalUrlCommand(const QString &url, const BrowserLauncher &launch)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (url.trimmed().isEmpty() || !parsed.isValid() || parsed.isRelative())
        return CommandResult::failure(QStringLiteral("Geçersiz bağlantı."));
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return CommandResult::failure(QStringLiteral("Yalnızca http veya https bağlantıları açılabilir."));
    // A missing launcher counts as a failed start.
    if (!launch || !launch(parsed.adjusted(QUrl::NormalizePathSegments)))
        return CommandResult::failure(QStringLiteral("Varsayılan tarayıcı başlatılamadı."));
    return CommandResult::success();
}

} // namespace mirvane
