#pragma once
#include <QString>
#include <QUrl>

namespace mirvane::host {

// The client UI compiled into the program: QML views and assets under one resource folder.
class ClientUiFiles {
public:
    static constexpr const char *defaultRoot = ":/Mirvane/Views";
    static constexpr const char *defaultRootView = "Root.qml";

    explicit ClientUiFiles(QString resourceRoot = QString::fromLatin1(defaultRoot),
                           QString rootView = QString::fromLatin1(defaultRootView));

    // The qrc URL of a client UI path such as "/assets/mark.svg". A path that names no
    // embedded file (or leaves the folder) yields the root view: the UI routes itself.
    QUrl resolve(const QString &path) const;
    QUrl rootView() const;
    // False when the root view is missing from the program's resources.
    bool hasRootView() const;

private:
    QString m_root; // ":/..." without a trailing slash
    QString m_rootView;
};

} // namespace mirvane::host
