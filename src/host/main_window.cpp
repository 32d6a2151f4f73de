/*
 * A frameless Qt Quick main window that turns a close request into hiding or minimising.
 */
#include "host/main_window.h"

#include <QEvent>

namespace mirvane::host {

MainWindow::MainWindow(const MainWindowConfig &config, TrayAvailable trayAvailable)
    : m_trayAvailable(std::move(trayAvailable))
{
    setObjectName(config.label);
    setTitle(config.title);
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(config.size);
    setMinimumSize(config.minimumSize);
    // Painted before the client UI's first frame: avoids a white flash.
    setColor(QColor(0x0e, 0x10, 0x14));
}

void MainWindow::putAway()
{
    // The tray is checked at each close, so a tray that comes or goes later is honoured; with no
    // callback the window is minimised.
    if (m_trayAvailable && m_trayAvailable())
        hide();
    else
        showMinimized();
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // Ignoring the event stops Qt from closing the window.
        event->ignore();
        putAway();
        return true;
    }
    return QQuickWindow::event(event);
}

} // namespace mirvane::host
