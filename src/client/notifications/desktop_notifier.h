#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class DesktopNotificationService;
class NotificationWindow;

// What activating a desktop notification opens.
struct NotificationTarget {
    QString notificationId;
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationMessageId;

    friend bool operator==(const NotificationTarget &, const NotificationTarget &) = default;
};

// Where the user's attention is. Host values are unknown (none) until answered.
struct WindowFocusState {
    bool pageFocused = false;
    bool pageVisible = false;
    std::optional<bool> hostFocused;
    std::optional<bool> hostVisible;
    std::optional<bool> hostMinimized;
};

// Shows new notifications on the desktop while the user is not looking at the window,
// and brings the window forward to open what an activated notification is about.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString actionTypeId = QStringLiteral("mirvane-notification-actions");
    static inline const QString openActionId = QStringLiteral("open-notification");
    static inline const QString openActionTitle = QStringLiteral("Aç");

    using ActivationHandler = std::function<void(const NotificationTarget &)>;

    DesktopNotifier(NotificationWindow &window, DesktopNotificationService &service, QObject *parent = nullptr);

    // Once at start; later calls do nothing. Never fails its caller.
    QCoro::Task<void> bootstrap();
    // Replaces any earlier handler. The returned operation empties the slot only while
    // it still holds this handler.
    std::function<void()> setActivationHandler(ActivationHandler handler);

    // True unless the window is focused, visible and not minimised.
    bool shouldNotify();
    QCoro::Task<bool> ensurePermission();
    // Shows a notification item on the desktop when the user is elsewhere; true when shown.
    QCoro::Task<bool> offer(QJsonObject item);

    const WindowFocusState &focusState() const { return m_focus; }
    bool actionsAvailable() const { return m_actionsAvailable; }

    // The target an action's extra object names, or none when it is not ours.
    static std::optional<NotificationTarget> targetFromExtra(const QJsonObject &extra);
    static QJsonObject extraFor(const QJsonObject &item);

private:
    void refreshHostWindowState();
    void bringWindowForward();
    void onActionPerformed(const QString &actionId, const QJsonObject &extra);

    NotificationWindow &m_window;
    DesktopNotificationService &m_service;
    WindowFocusState m_focus;
    bool m_bootstrapped = false;
    bool m_actionsAvailable = false;
    ActivationHandler m_handler;
    quint64 m_handlerGeneration = 0;
};

} // namespace mirvane
