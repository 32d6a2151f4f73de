/*
 * Builds, checks, writes and removes the autostart entry for one program. Each of isEnabled,
 * enable and disable starts from entryPath and treats an empty path as a folder that cannot be
 * determined. enable writes the text from entryText through a QSaveFile, so the file on disk is
 * either the previous entry or the complete new one.
 */
#include "host/autostart/xdg_autostart.h"

#include "host/links/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace mirvane {

namespace {
Q_LOGGING_CATEGORY(lcAutostart, "app_lib")
} // namespace

XdgAutostart::XdgAutostart(QString appId, QString programPath, QString configHome)
    : m_appId(std::move(appId)), m_programPath(std::move(programPath)), m_configHome(std::move(configHome))
{
}

QString XdgAutostart::entryPath() const
{
    // An explicit config home wins; the platform's writable generic config location is the
    // fallback and can itself be empty.
    const QString home = m_configHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                                : m_configHome;
    // Without an app id the file would be named ".desktop", so this is refused like an unknown
    // folder.
    if (home.isEmpty() || m_appId.isEmpty())
        return {};
    return QDir(home).filePath(QStringLiteral("autostart/%1.desktop").arg(m_appId));
}

QString XdgAutostart::entryText(const QString &programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Mirvane\n"
                          "Exec=%1 --hidden\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedExecArgument(programPath));
}

std::optional<bool> XdgAutostart::isEnabled() const
{
    const QString path = entryPath();
    if (path.isEmpty())
        return std::nullopt;
    // Only a regular file counts; a directory at that path reads as disabled.
    return QFileInfo(path).isFile();
}

bool XdgAutostart::enable() const
{
    const QString path = entryPath();
    if (path.isEmpty() || m_programPath.isEmpty())
        return false;
    const QByteArray text = entryText(m_programPath).toUtf8();
    QSaveFile file(path);
    // The autostart folder must exist before the save file opens; on a short write or failed
    // commit the temporary file is dropped and the old entry stays.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(text) != text.size() || !file.commit()) {
        qCWarning(lcAutostart) << "the autostart entry could not be written:" << path;
        return false;
    }
    return true;
}

bool XdgAutostart::disable() const
{
    const QString path = entryPath();
    if (path.isEmpty())
        return false;
    // No entry already means disabled, so this counts as success.
    if (!QFileInfo::exists(path))
        return true;
    if (!QFile::remove(path)) {
        qCWarning(lcAutostart) << "the autostart entry could not be removed:" << path;
        return false;
    }
    return true;
}

} // namespace mirvane
