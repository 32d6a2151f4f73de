#pragma once
// Collects the warnings the QML engine prints while a view test runs, so a test can fail
// on them; every message still reaches the previous handler.
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace mirvane::test::qmlWarnings {

inline QStringList collected;
inline QtMessageHandler previous = nullptr;

inline void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromQml = (context.category && QByteArray(context.category).startsWith("qt.qml"))
                         || message.contains(QLatin1String(".qml"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml)
        collected << message;
    previous(type, context, message);
}

inline void install()
{
    previous = qInstallMessageHandler(collect);
}

inline void uninstall()
{
    qInstallMessageHandler(previous);
}

} // namespace mirvane::test::qmlWarnings
