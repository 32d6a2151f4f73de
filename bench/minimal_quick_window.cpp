// The floor for the sign-in memory benchmark: a Qt Quick Controls window with one button
// and one text field, linked against Qt Quick and Qt Quick Controls only. Prints "frame"
// on stderr after its first frame.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls.Basic
        ApplicationWindow {
            width: 1280; height: 800; visible: true
            Column {
                anchors.centerIn: parent
                TextField { placeholderText: "Email" }
                Button { text: "Sign in" }
            }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        static bool done = false;
        if (!done) {
            done = true;
            std::fputs("frame\n", stderr);
            std::fflush(stderr);
        }
    });
    return app.exec();
}
