#pragma once
#include <QObject>
#include <QPointer>

class QWindow;

namespace mirvane::host {

// Window operations offered to the client UI (title bar, resize borders).
class WindowControls final : public QObject {
    Q_OBJECT
public:
    explicit WindowControls(QWindow *window, QObject *parent = nullptr);

    Q_INVOKABLE void minimise();
    Q_INVOKABLE void toggleMaximise();
    // Asks the window to close; the host turns that into hiding it.
    Q_INVOKABLE void close();
    Q_INVOKABLE void startDrag();
    // edges: a combination of Qt.TopEdge, Qt.LeftEdge, Qt.RightEdge, Qt.BottomEdge.
    Q_INVOKABLE void startResize(int edges);
    Q_INVOKABLE bool isMaximised() const;

signals:
    // The window's size or state changed (maximising changes both, in either order).
    void resized();

private:
    QPointer<QWindow> m_window;
};

} // namespace mirvane::host
