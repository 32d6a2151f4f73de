#pragma once
#include "host/autostart/xdg_autostart.h"
#include "host/bridge/bridged_host_services.h"
#include "host/shortcuts/global_shortcut_service.h"

#include <QObject>
#include <QPointer>

class QWindow;

namespace mirvane {

class DeepLinkService;
class FreedesktopNotificationService;
namespace host {
class GlobalShortcutService;
}

// The desktop host's HostServices: the bridge, deep links, desktop notifications over
// D-Bus, global shortcuts (once given) and the main window. Autostart is not offered yet
// and answers with its failure values.
class DesktopHostServices final : public QObject, public BridgedHostServices {
    Q_OBJECT
public:
    DesktopHostServices(CommandBridge &commands, HostEventBus &events, DeepLinkService &deepLinks,
                        FreedesktopNotificationService &notifications, QWindow *mainWindow,
                        QObject *parent = nullptr);

    QCoro::Task<std::optional<QStringList>> currentDeepLinks() override;
    // The first subscriber also gets the links that arrived before it.
    Unsubscribe onDeepLinksOpened(std::function<void(const QStringList &)> callback) override;

    QCoro::Task<std::optional<bool>> isNotificationPermissionGranted() override;
    QCoro::Task<std::optional<QString>> requestNotificationPermission() override;
    QCoro::Task<bool> showNotification(DesktopNotification notification) override;
    QCoro::Task<bool> registerNotificationActionTypes(QList<NotificationActionType> types) override;
    Unsubscribe onNotificationAction(std::function<void(const QJsonObject &)> callback) override;

    QCoro::Task<bool> registerGlobalShortcuts(QStringList shortcuts,
                                              std::function<void(const ShortcutEvent &)> handler) override;
    QCoro::Task<bool> unregisterGlobalShortcuts(QStringList shortcuts) override;
    Unsubscribe onTalkControl(std::function<void(bool pressed)> callback) override;
    // The service behind the three above; without one they fail.
    void setGlobalShortcuts(host::GlobalShortcutService *shortcuts) { m_shortcuts = shortcuts; }

    QCoro::Task<std::optional<bool>> isAutostartEnabled() override;
    QCoro::Task<bool> enableAutostart() override;
    QCoro::Task<bool> disableAutostart() override;

    QCoro::Task<std::optional<bool>> queryMainWindow(WindowQuery query) override;
    QCoro::Task<bool> actOnMainWindow(WindowAction action) override;
    Unsubscribe onMainWindowFocusChanged(std::function<void(bool focused)> callback) override;
    Unsubscribe onMainWindowResized(std::function<void()> callback) override;

    // Synchronous forms of the window operations (the tasks above wrap them).
    std::optional<bool> windowAnswer(WindowQuery query) const;
    bool applyToWindow(WindowAction action);

private:
    DeepLinkService &m_deepLinks;
    FreedesktopNotificationService &m_notifications;
    QPointer<QWindow> m_window;
    QPointer<host::GlobalShortcutService> m_shortcuts;
    XdgAutostart m_autostart;
};

} // namespace mirvane
