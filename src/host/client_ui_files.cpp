/*
 * Maps client UI paths to qrc URLs under one resource folder. Any path that names no embedded file
 * falls back to the root view.
 */
#include "host/client_ui_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace mirvane::host {

namespace {

QUrl resourceUrl(const QString &resourcePath)
{
    // ":/a/b" → "qrc:/a/b"
    return QUrl(QStringLiteral("qrc") + resourcePath);
}

} // namespace

ClientUiFiles::ClientUiFiles(QString resourceRoot, QString rootView)
    : m_root(std::move(resourceRoot)), m_rootView(std::move(rootView))
{
    // ":/Mirvane/Views/" and ":/Mirvane/Views" give the same root.
    while (m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

QUrl ClientUiFiles::rootView() const
{
    return resourceUrl(m_root + QLatin1Char('/') + m_rootView);
}

bool ClientUiFiles::hasRootView() const
{
    return QFileInfo(m_root + QLatin1Char('/') + m_rootView).isFile();
}

QUrl ClientUiFiles::resolve(const QString &path) const
{
    QString relative = path;
    // The query and fragment are dropped, so "/assets/mark.svg?v=2" looks up "/assets/mark.svg".
    const qsizetype cut = relative.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        relative.truncate(cut);
    // The leading slash lets cleanPath resolve "..", so "a/../b.png" becomes "/b.png".
    const QString clean = QDir::cleanPath(QLatin1Char('/') + relative);
    if (clean == QLatin1String("/") || clean.startsWith(QLatin1String("/..")))
        return rootView();
    const QString file = m_root + clean;
    if (QFileInfo(file).isFile())
        return resourceUrl(file);
    // Any other path, such as a client route, loads the root view.
    return rootView();
}

} // namespace mirvane::host
