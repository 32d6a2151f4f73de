/*
 * Registers the program as the per-user handler of the mirvane link scheme by writing a desktop
 * entry under the XDG data home, then running the desktop's helper tools. installDesktopEntry
 * builds the text with desktopEntryText, which quotes the program path through quotedExecArgument.
 * It rewrites the file only when its bytes differ, and runs the tools only after a successful
 * write.
 */
#include "host/links/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace mirvane {

namespace {

Q_LOGGING_CATEGORY(lcLinks, "app_lib")

constexpr int toolTimeoutMs = 5000;

// Runs an optional tool and waits for it. A tool not found on PATH is skipped silently. A run that
// passes toolTimeoutMs or exits non-zero is only logged, so the caller's result never depends on
// it.
void runIfPresent(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(toolTimeoutMs) || process.exitCode() != 0)
        qCWarning(lcLinks) << "desktop tool did not succeed:" << tool;
}

} // namespace

// The Exec key's quoting: the path is one argument whatever characters it holds.
QString quotedExecArgument(const QString &path)
{
    QString escaped;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // In a desktop file, a literal "%" is written "%%"; backslashes are escaped again
    // because the value itself is an escaped string.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Example: a"b becomes a\"b in the loop and a\\"b here, and is returned as "a\\"b" in quotes;
    // 50% becomes 50%%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString desktopEntryText(const QString &programPath)
{
    // The %u field code is where the desktop puts the opened link; arg() fills only %1, so %u
    // stays as written.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Mirvane\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/mirvane;\n")
        .arg(quotedExecArgument(programPath));
}

bool installDesktopEntry(const QString &programPath, QString dataHome)
{
    if (dataHome.isEmpty())
        dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || programPath.isEmpty())
        return false;
    const QString directory = QDir(dataHome).filePath(QStringLiteral("applications"));
    const QString path = QDir(directory).filePath(QStringLiteral("mirvane.desktop"));
    const QByteArray text = desktopEntryText(programPath).toUtf8();

    // When the file on disk is identical, the write and both tools are skipped and the entry
    // counts as in place.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return true;
    existing.close();

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an older entry untouched.
    QSaveFile file(path);
    if (!QDir().mkpath(directory) || !file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !file.commit()) {
        qCWarning(lcLinks) << "the desktop entry could not be written:" << path;
        return false;
    }
    runIfPresent(QStringLiteral("update-desktop-database"), {directory});
    runIfPresent(QStringLiteral("xdg-mime"),
                 {QStringLiteral("default"), QStringLiteral("mirvane.desktop"), QStringLiteral("x-scheme-handler/mirvane")});
    return true;
}

} // namespace mirvane
