#pragma once
#include "client/host/host_command_result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

// Ends a subscription. An empty function means the subscription could not be made.
using Unsubscribe = std::function<void()>;

struct NotificationAction {
    QString id;
    QString title;
    bool foreground = false;
};

struct NotificationActionType {
    QString id;
    QList<NotificationAction> actions;
};

struct DesktopNotification {
    QString title;
    QString body;
    bool autoCancel = false;
    QJsonObject extra;
    std::optional<QString> actionTypeId;
};

enum class ShortcutState { Pressed, Released };

struct ShortcutEvent {
    QString shortcut;
    ShortcutState state = ShortcutState::Pressed;
};

enum class WindowQuery { Focused, Visible, Minimized, Maximized };

enum class WindowAction {
    Unminimize,
    Show,
    SetFocus,
    RequestUserAttention, // informational level
    Minimize,
    ToggleMaximize,
    Close,
    StartDragging,
};

// Everything the client layer may ask of the desktop host. The client holds a pointer
// to one of these; a null pointer means it runs without the host and takes its
// fallbacks. Callbacks are called on the client thread. Operations that can fail
// answer std::nullopt or false; none of them throws.
class HostServices {
public:
    virtual ~HostServices() = default;

    // Commands and events of the bridge.
    virtual QCoro::Task<CommandResult> invoke(QString command, QJsonObject args) = 0;
    // The callback gets {"event": name, "payload": payload}.
    virtual Unsubscribe listen(const QString &event, std::function<void(const QJsonObject &)> callback) = 0;

    // Deep links: the links the process was started with (empty when none; nullopt on failure),
    // and every list of links opened later.
    virtual QCoro::Task<std::optional<QStringList>> currentDeepLinks() = 0;
    virtual Unsubscribe onDeepLinksOpened(std::function<void(const QStringList &)> callback) = 0;

    // Desktop notifications. Permission answers are "granted", "denied" or "default".
    virtual QCoro::Task<std::optional<bool>> isNotificationPermissionGranted() = 0;
    virtual QCoro::Task<std::optional<QString>> requestNotificationPermission() = 0;
    virtual QCoro::Task<bool> showNotification(DesktopNotification notification) = 0;
    virtual QCoro::Task<bool> registerNotificationActionTypes(QList<NotificationActionType> types) = 0;
    // The callback gets the notification as shown, its "extra" object included.
    virtual Unsubscribe onNotificationAction(std::function<void(const QJsonObject &)> callback) = 0;

    // System-wide shortcuts: one event per press and per release.
    virtual QCoro::Task<bool> registerGlobalShortcuts(QStringList shortcuts,
                                                      std::function<void(const ShortcutEvent &)> handler) = 0;
    virtual QCoro::Task<bool> unregisterGlobalShortcuts(QStringList shortcuts) = 0;
    // The host's own push-to-talk control (a D-Bus object desktops can bind to keys):
    // true when talking starts, false when it stops. Not every host has one.
    virtual Unsubscribe onTalkControl(std::function<void(bool pressed)> callback)
    {
        Q_UNUSED(callback);
        return {};
    }

    // Login launch agent.
    virtual QCoro::Task<std::optional<bool>> isAutostartEnabled() = 0;
    virtual QCoro::Task<bool> enableAutostart() = 0;
    virtual QCoro::Task<bool> disableAutostart() = 0;

    // The main window.
    virtual QCoro::Task<std::optional<bool>> queryMainWindow(WindowQuery query) = 0;
    virtual QCoro::Task<bool> actOnMainWindow(WindowAction action) = 0;
    virtual Unsubscribe onMainWindowFocusChanged(std::function<void(bool focused)> callback) = 0;
    virtual Unsubscribe onMainWindowResized(std::function<void()> callback) = 0;
};

} // namespace mirvane
