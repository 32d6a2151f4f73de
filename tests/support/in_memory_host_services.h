/*
 * Declares the in-memory test host. invoke and listen are left to BridgedHostServices, which is
 * built with this object's commandBridge and eventBus; every other service is overridden to use
 * the public fields below. Tests set those fields before exercising the code, inspect the recorded
 * lists afterwards, and call the emit* helpers to simulate host events.
 */
#pragma once
#include "host/bridge/bridged_host_services.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/host_event_bus.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

namespace mirvane::testing {

// A desktop host for tests: the real command bridge and event bus, with the window,
// notifications, shortcuts, autostart and deep links kept in memory. Tests drive it
// through the public members and the emit* helpers.
class InMemoryHostServices : public BridgedHostServices {
public:
    InMemoryHostServices();

    CommandBridge commandBridge;
    HostEventBus eventBus;

    // Deep links
    std::optional<QStringList> startLinks = QStringList();
    // Notifications
    std::optional<bool> permissionGranted = false;
    // Returned by requestNotificationPermission; "granted" also sets permissionGranted.
    std::optional<QString> permissionAnswer = QStringLiteral("granted");
    // Makes showNotification return false without recording the notification.
    bool failShow = false;
    QList<DesktopNotification> shown;
    // nullopt until registerNotificationActionTypes is called, then the last list registered.
    std::optional<QList<NotificationActionType>> actionTypes;
    // Shortcuts: combinations another program holds cannot be registered.
    QSet<QString> heldElsewhere;
    // Autostart
    bool autostart = false;
    // Window
    QHash<WindowQuery, bool> window{{WindowQuery::Focused, true},
                                    {WindowQuery::Visible, true},
                                    {WindowQuery::Minimized, false},
                                    {WindowQuery::Maximized, false}};
    // Queries listed here answer nullopt instead of the window value.
    QSet<WindowQuery> failingQueries;
    // Actions listed here are still recorded but return false and leave window unchanged.
    QSet<WindowAction> failingActions;
    // Every requested action in call order, failed ones included.
    QList<WindowAction> actions;

    // Unlike emitResized and emitNotificationAction, this one also stores the new focus value in
    // window first.
    void emitFocusChanged(bool focused);
    void emitResized();
    void emitNotificationAction(const QJsonObject &notification);
    void emitShortcut(const QString &shortcut, ShortcutState state);
    // The keys come in QHash order, which is unspecified, so tests should not rely on it.
    QStringList registeredShortcuts() const { return m_shortcuts.keys(); }

    QCoro::Task<std::optional<QStringList>> currentDeepLinks() override;
    QCoro::Task<std::optional<bool>> isNotificationPermissionGranted() override;
    QCoro::Task<std::optional<QString>> requestNotificationPermission() override;
    QCoro::Task<bool> showNotification(DesktopNotification notification) override;
    QCoro::Task<bool> registerNotificationActionTypes(QList<NotificationActionType> types) override;
    Unsubscribe onNotificationAction(std::function<void(const QJsonObject &)> callback) override;
    QCoro::Task<bool> registerGlobalShortcuts(QStringList shortcuts,
                                              std::function<void(const ShortcutEvent &)> handler) override;
    QCoro::Task<bool> unregisterGlobalShortcuts(QStringList shortcuts) override;
    QCoro::Task<std::optional<bool>> isAutostartEnabled() override;
    QCoro::Task<bool> enableAutostart() override;
    QCoro::Task<bool> disableAutostart() override;
    QCoro::Task<std::optional<bool>> queryMainWindow(WindowQuery query) override;
    QCoro::Task<bool> actOnMainWindow(WindowAction action) override;
    Unsubscribe onMainWindowFocusChanged(std::function<void(bool focused)> callback) override;
    Unsubscribe onMainWindowResized(std::function<void()> callback) override;

private:
    // One list per event kind; add hands back an Unsubscribe for its entry, and call invokes every
    // entry with the given arguments.
    template <typename Callback>
    struct Listeners {
        // Shared so that an Unsubscribe called after the host is gone does nothing.
        std::shared_ptr<QList<std::shared_ptr<Callback>>> callbacks = std::make_shared<QList<std::shared_ptr<Callback>>>();
        Unsubscribe add(Callback callback);
        template <typename... Args>
        void call(Args &&...args) const;
    };

    Listeners<std::function<void(bool)>> m_focusListeners;
    Listeners<std::function<void()>> m_resizeListeners;
    Listeners<std::function<void(const QJsonObject &)>> m_actionListeners;
    // One entry per combination; several entries may share one handler.
    QHash<QString, std::function<void(const ShortcutEvent &)>> m_shortcuts;
};

} // namespace mirvane::testing
