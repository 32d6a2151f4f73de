#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class HostServices;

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
    bool pageFocused = true;
    bool pageVisible = true;
    std::optional<bool> hostFocused;
    std::optional<bool> hostVisible;
    std::optional<bool> hostMinimized;
};

// Shows new notifications on the desktop while the user is not looking at the window,
// and brings the window forward to open what an activated notification is about.
// Without a host (null) nothing is ever shown.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString actionTypeId = QStringLiteral("mirvane-notification-actions");
    static inline const QString openActionId = QStringLiteral("open-notification");
    static inline const QString openActionTitle = QStringLiteral("Aç");

    using ActivationHandler = std::function<void(const NotificationTarget &)>;

    explicit DesktopNotifier(HostServices *host, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Once at start; later calls do nothing. Never fails its caller.
    QCoro::Task<void> bootstrap();
    // Replaces any earlier handler. The returned operation empties the slot only while
    // it still holds this handler.
    std::function<void()> setActivationHandler(ActivationHandler handler);

    // True unless the page is active and the window focused, visible and not minimised.
    QCoro::Task<bool> shouldNotify();
    QCoro::Task<bool> ensurePermission();
    // Shows a notification item on the desktop when the user is elsewhere; true when shown.
    QCoro::Task<bool> offer(QJsonObject item);

    const WindowFocusState &focusState() const { return m_focus; }
    bool actionsAvailable() const { return m_actionsAvailable; }

    // The target an action's extra object names, or none when it is not ours.
    static std::optional<NotificationTarget> targetFromExtra(const QJsonObject &extra);
    static QJsonObject extraFor(const QJsonObject &item);

public slots:
    // The client UI's own focus and visibility inside the window (both true until told).
    void setPageFocused(bool focused) { m_focus.pageFocused = focused; }
    void setPageVisible(bool visible) { m_focus.pageVisible = visible; }

private:
    QCoro::Task<void> refreshHostWindowState();
    QCoro::Task<void> bringWindowForward();
    QCoro::Task<void> activate(QJsonObject notification);

    HostServices *m_host;
    WindowFocusState m_focus;
    bool m_bootstrapped = false;
    bool m_actionsAvailable = false;
    ActivationHandler m_handler;
    quint64 m_handlerGeneration = 0;
    std::function<void()> m_unsubscribeFocus;
    std::function<void()> m_unsubscribeActions;
};

} // namespace mirvane
