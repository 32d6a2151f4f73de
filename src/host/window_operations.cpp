/*
 * Finds top-level windows by object name and brings them forward; the state helpers take null and
 * read it as neither minimised nor maximised.
 */
#include "host/window_operations.h"

#include <QGuiApplication>
#include <QWindow>

namespace mirvane::host {

QWindow *findWindow(const QString &label)
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // When several windows share a name, the first in the list wins.
        if (window->objectName() == label)
            return window;
    }
    return nullptr;
}

void showMainWindow()
{
    showWindow(findWindow(QStringLiteral("main")));
}

void showWindow(QWindow *window)
{
    if (!window)
        return;
    // Each request stands alone: the platform may refuse one and honour the next.
    if (isMinimised(window))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->requestActivate();
}

bool isMinimised(const QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowMinimized);
}

bool isMaximised(const QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowMaximized);
}

} // namespace mirvane::host
