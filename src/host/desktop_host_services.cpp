/*
 * Implements the desktop host services by forwarding to concrete services. Deep links go to
 * DeepLinkService and notifications to the freedesktop service. Shortcuts go to a
 * GlobalShortcutService that is set after construction. Autostart queries and changes run
 * XdgAutostart on the blocking pool. Window queries and actions go to the main window, held
 * through a QPointer, and each window task wraps a synchronous method. Subscriptions return an
 * Unsubscribe closure that drops their signal connections. A missing window, shortcut service or
 * callback gives an empty Unsubscribe, false or nullopt instead of an error.
 */
#include "host/desktop_host_services.h"

#include "host/bridge/blocking_pool.h"
#include "host/links/deep_link_service.h"
#include "host/notifications/freedesktop_notification_service.h"
#include "host/shortcuts/global_shortcut_service.h"
#include "host/window_operations.h"

#include "mirvane/build_settings.h"

#include <QCoreApplication>
#include <QWindow>

namespace mirvane {

namespace {

// Ends a set of signal connections; harmless once the window or the services are gone.
Unsubscribe disconnectAll(QList<QMetaObject::Connection> connections)
{
    // The connections are moved into the closure. QObject::disconnect on a connection that has
    // already ended does nothing and returns false, so calling the closure late has no effect.
    return [connections = std::move(connections)] {
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
    };
}

} // namespace

DesktopHostServices::DesktopHostServices(CommandBridge &commands, HostEventBus &events, DeepLinkService &deepLinks,
                                         FreedesktopNotificationService &notifications, QWindow *mainWindow,
                                         QObject *parent)
    : QObject(parent),
      BridgedHostServices(commands, events),
      m_deepLinks(deepLinks),
      m_notifications(notifications),
      m_window(mainWindow),
      m_autostart(QString::fromUtf8(build::bundleIdentifier), QCoreApplication::applicationFilePath())
{
}

QCoro::Task<std::optional<QStringList>> DesktopHostServices::currentDeepLinks()
{
    // This is the list given at construction, so links that arrive later never appear here; they
    // are delivered through onDeepLinksOpened.
    const QStringList links = m_deepLinks.startLinks();
    co_return links;
}

Unsubscribe DesktopHostServices::onDeepLinksOpened(std::function<void(const QStringList &)> callback)
{
    // Held links are released only when the subscription was accepted (a non-empty Unsubscribe).
    // If the callback is rejected, the links stay held for the next subscriber.
    Unsubscribe unsubscribe = BridgedHostServices::onDeepLinksOpened(std::move(callback));
    if (unsubscribe)
        m_deepLinks.releaseHeldLinks(); // delivered later from the event loop, so it reaches this one
    return unsubscribe;
}

QCoro::Task<std::optional<bool>> DesktopHostServices::isNotificationPermissionGranted()
{
    return m_notifications.isPermissionGranted();
}

QCoro::Task<std::optional<QString>> DesktopHostServices::requestNotificationPermission()
{
    return m_notifications.requestPermission();
}

QCoro::Task<bool> DesktopHostServices::showNotification(DesktopNotification notification)
{
    return m_notifications.show(std::move(notification));
}

QCoro::Task<bool> DesktopHostServices::registerNotificationActionTypes(QList<NotificationActionType> types)
{
    return m_notifications.registerActionTypes(std::move(types));
}

Unsubscribe DesktopHostServices::onNotificationAction(std::function<void(const QJsonObject &)> callback)
{
    // An empty callback gets an empty Unsubscribe and never reaches the notification service.
    if (!callback)
        return {};
    return m_notifications.onAction(std::move(callback));
}

QCoro::Task<bool> DesktopHostServices::registerGlobalShortcuts(QStringList shortcuts,
                                                               std::function<void(const ShortcutEvent &)> handler)
{
    // m_shortcuts is a QPointer, so it also reads as null once the shortcut service has been
    // destroyed, not only before setGlobalShortcuts.
    if (!m_shortcuts)
        co_return false;
    const bool registered = co_await m_shortcuts->registerShortcuts(std::move(shortcuts), std::move(handler));
    co_return registered;
}

QCoro::Task<bool> DesktopHostServices::unregisterGlobalShortcuts(QStringList shortcuts)
{
    if (!m_shortcuts)
        co_return false;
    const bool unregistered = co_await m_shortcuts->unregisterShortcuts(std::move(shortcuts));
    co_return unregistered;
}

Unsubscribe DesktopHostServices::onTalkControl(std::function<void(bool pressed)> callback)
{
    if (!m_shortcuts)
        return {};
    return m_shortcuts->onTalkControl(std::move(callback));
}

QCoro::Task<std::optional<bool>> DesktopHostServices::isAutostartEnabled()
{
    // The autostart object is captured by value, so the job on the blocking pool works on its own
    // copy and never reads this object's members.
    auto work = [autostart = m_autostart] { return autostart.isEnabled(); };
    co_return co_await onBlockingPool(std::move(work));
}

QCoro::Task<bool> DesktopHostServices::enableAutostart()
{
    auto work = [autostart = m_autostart] { return autostart.enable(); };
    co_return co_await onBlockingPool(std::move(work));
}

QCoro::Task<bool> DesktopHostServices::disableAutostart()
{
    auto work = [autostart = m_autostart] { return autostart.disable(); };
    co_return co_await onBlockingPool(std::move(work));
}

std::optional<bool> DesktopHostServices::windowAnswer(WindowQuery query) const
{
    // The QPointer becomes null when the window is destroyed, so every query then answers nullopt.
    if (!m_window)
        return std::nullopt;
    switch (query) {
    case WindowQuery::Focused:
        return m_window->isActive();
    case WindowQuery::Visible:
        return m_window->isVisible();
    case WindowQuery::Minimized:
        return host::isMinimised(m_window);
    case WindowQuery::Maximized:
        return host::isMaximised(m_window);
    }
    // Reached only for a value that none of the listed enum cases covers.
    return std::nullopt;
}

bool DesktopHostServices::applyToWindow(WindowAction action)
{
    if (!m_window)
        return false;
    QWindow *window = m_window;
    switch (action) {
    case WindowAction::Unminimize:
        // Only the minimized bit is cleared and other state bits are kept, so a window that was
        // maximized comes back maximized.
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        return true;
    case WindowAction::Show:
        window->show();
        return true;
    case WindowAction::SetFocus:
        window->requestActivate();
        return true;
    case WindowAction::RequestUserAttention:
        // In Qt, a duration of 0 keeps the attention request active until the window is activated.
        window->alert(0);
        return true;
    case WindowAction::Minimize:
        window->showMinimized();
        return true;
    case WindowAction::ToggleMaximize:
        if (host::isMaximised(window))
            window->showNormal();
        else
            window->showMaximized();
        return true;
    case WindowAction::Close:
        // The main window turns this into hiding (or minimising without a tray).
        window->close();
        return true;
    case WindowAction::StartDragging:
        // Unlike the other actions, this one returns the platform's answer: false when the window
        // system cannot start a move.
        return window->startSystemMove();
    }
    return false;
}

QCoro::Task<std::optional<bool>> DesktopHostServices::queryMainWindow(WindowQuery query)
{
    const std::optional<bool> answer = windowAnswer(query);
    co_return answer;
}

QCoro::Task<bool> DesktopHostServices::actOnMainWindow(WindowAction action)
{
    const bool done = applyToWindow(action);
    co_return done;
}

Unsubscribe DesktopHostServices::onMainWindowFocusChanged(std::function<void(bool focused)> callback)
{
    if (!m_window || !callback)
        return {};
    QWindow *window = m_window;
    // The local window pointer is captured rather than m_window, and this object is the connection
    // context. The connection therefore ends when either object is destroyed.
    return disconnectAll({connect(window, &QWindow::activeChanged, this,
                                  [window, callback = std::move(callback)] { callback(window->isActive()); })});
}

Unsubscribe DesktopHostServices::onMainWindowResized(std::function<void()> callback)
{
    if (!m_window || !callback)
        return {};
    QWindow *window = m_window;
    // Width and height changes are separate signals, so one resize that changes both dimensions
    // calls the callback twice.
    return disconnectAll({connect(window, &QWindow::widthChanged, this, [callback] { callback(); }),
                          connect(window, &QWindow::heightChanged, this, [callback] { callback(); })});
}

} // namespace mirvane
