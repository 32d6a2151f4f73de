#include "host/tray.h"

#include "host/window_operations.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

namespace mirvane::host {

Tray::Tray(QWindow *window, const QIcon &icon, const QString &toolTip, QObject *parent)
    : QObject(parent), m_window(window), m_icon(new QSystemTrayIcon(icon, this))
{
    m_icon->setToolTip(toolTip);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggleWindow();
    });
    m_icon->show();
}

Tray::~Tray()
{
    delete m_menu;
}

QMenu *Tray::menu()
{
    if (!m_menu) {
        m_menu = new QMenu;
        m_icon->setContextMenu(m_menu);
    }
    return m_menu;
}

void Tray::toggleWindow()
{
    if (!m_window)
        return;
    if (!m_window->isVisible() || isMinimised(m_window))
        showWindow(m_window);
    else
        m_window->hide();
}

} // namespace mirvane::host
