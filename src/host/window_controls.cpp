/*
 * Offers title-bar and border actions for one window to the client UI. Each action checks the
 * QPointer first, so calls after the window is destroyed do nothing. resized is forwarded from the
 * window's width, height and state signals, so one change can emit it more than once.
 */
#include "host/window_controls.h"

#include "host/window_operations.h"

#include <QWindow>

namespace mirvane::host {

WindowControls::WindowControls(QWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
    connect(window, &QWindow::widthChanged, this, &WindowControls::resized);
    connect(window, &QWindow::heightChanged, this, &WindowControls::resized);
    connect(window, &QWindow::windowStateChanged, this, &WindowControls::resized);
}

void WindowControls::minimise()
{
    if (m_window)
        m_window->showMinimized();
}

void WindowControls::toggleMaximise()
{
    if (!m_window)
        return;
    // Decided from the current state flags, so each toggle goes the other way from what is shown.
    if (host::isMaximised(m_window))
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void WindowControls::close()
{
    if (m_window)
        m_window->close();
}

void WindowControls::startDrag()
{
    if (m_window)
        m_window->startSystemMove();
}

void WindowControls::startResize(int edges)
{
    // Zero edges would be no resize, so it is ignored; the int from the UI is converted straight
    // to edge flags.
    if (m_window && edges != 0)
        m_window->startSystemResize(Qt::Edges(edges));
}

bool WindowControls::isMaximised() const
{
    // A destroyed window leaves the pointer null, which reads as not maximised.
    return host::isMaximised(m_window);
}

} // namespace mirvane::host
