/*
 * Shows desktop notifications over D-Bus and reports clicks on their actions. The constructor
 * subscribes to the service's ActionInvoked and NotificationClosed signals. fetchCapabilities asks
 * what the service supports and caches the list, which show later checks for markup.
 * registerActionTypes stores action lists that show expands by type id. show records each
 * notification under the id the service returns, so onActionInvoked can pass its title, body and
 * extra to every callback added with onAction.
 */
#include "host/notifications/freedesktop_notification_service.h"

#include <QPointer>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

#include <QCoroDBusPendingCall>

namespace mirvane {

namespace {

// A notification daemon that hangs must not hold a notification up for long.
constexpr int callTimeoutMs = 5000;
const QString appName = QStringLiteral("Mirvane");

QString escapeMarkup(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

FreedesktopNotificationService::FreedesktopNotificationService(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    // Subscribing by service name makes the bus deliver only signals that the current
    // owner of org.freedesktop.Notifications sent.
    const bool invoked = m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                                       SLOT(onActionInvoked(uint, QString)));
    const bool closed = m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"),
                                      this, SLOT(onNotificationClosed(uint, uint)));
    // Both subscriptions are needed: without them actions could not be reported, so onAction and
    // registerActionTypes refuse.
    m_subscribed = invoked && closed;
}

QCoro::Task<std::optional<QStringList>> FreedesktopNotificationService::fetchCapabilities()
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    // The service can go away (host shut down) before the bus answers.
    QPointer<FreedesktopNotificationService> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    // An error reply, a timeout and a reply without arguments all give none.
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    // g++ 12 moves from a member named in co_return: return a local copy.
    const QStringList capabilities = reply.arguments().constFirst().toStringList();
    m_capabilities = capabilities;
    co_return capabilities;
}

QCoro::Task<std::optional<bool>> FreedesktopNotificationService::isPermissionGranted()
{
    const auto capabilities = co_await fetchCapabilities();
    // Any answer counts as permission; no answer gives false, never nullopt.
    co_return capabilities.has_value();
}

QCoro::Task<std::optional<QString>> FreedesktopNotificationService::requestPermission()
{
    const auto capabilities = co_await fetchCapabilities();
    co_return capabilities ? QStringLiteral("granted") : QStringLiteral("denied");
}

QCoro::Task<bool> FreedesktopNotificationService::registerActionTypes(QList<NotificationActionType> types)
{
    QPointer<FreedesktopNotificationService> self(this);
    const auto capabilities = co_await fetchCapabilities();
    if (!self || !m_subscribed || !capabilities || !capabilities->contains(QStringLiteral("actions")))
        co_return false;
    for (const NotificationActionType &type : types)
        m_actionTypes.insert(type.id, type.actions);
    co_return true;
}

QCoro::Task<bool> FreedesktopNotificationService::show(DesktopNotification notification)
{
    if (!m_bus.isConnected())
        co_return false;
    QStringList actions;
    // Actions go to the service as one flat list of id and title pairs. A type with reply/Reply
    // and close/Close gives [reply, Reply, close, Close]; an unknown type id gives none.
    if (notification.actionTypeId) {
        for (const NotificationAction &action : m_actionTypes.value(*notification.actionTypeId))
            actions << action.id << action.title;
    }
    // Servers that render markup would otherwise interpret text from other users.
    QString body = notification.body;
    // m_capabilities is filled only by fetchCapabilities, so escaping applies once a capabilities
    // query has answered.
    if (m_capabilities.contains(QStringLiteral("body-markup")))
        body = escapeMarkup(body);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    // Notify's arguments are: app name; replaces id 0 for a new notification; no icon; title;
    // body; actions; no hints; and -1 to leave the expiry to the server.
    call << appName << uint(0) << QString() << notification.title << body << actions << QVariantMap() << int(-1);
    QPointer<FreedesktopNotificationService> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    const uint id = reply.arguments().constFirst().toUInt();
    const QJsonObject shown{{QStringLiteral("title"), notification.title},
                            {QStringLiteral("body"), notification.body},
                            {QStringLiteral("extra"), notification.extra}};
    // The unescaped body is kept, because the callback gets what the caller passed.
    m_shown.insert(id, {shown, notification.autoCancel});
    co_return true;
}

Unsubscribe FreedesktopNotificationService::onAction(std::function<void(const QJsonObject &)> callback)
{
    if (!m_subscribed)
        return {};
    // Keys only grow, so an old unsubscribe can never remove a later callback.
    const quint64 key = m_nextCallback++;
    m_callbacks->insert(key, std::move(callback));
    std::weak_ptr<QHash<quint64, Callback>> callbacks = m_callbacks;
    return [callbacks, key] {
        if (const auto alive = callbacks.lock())
            alive->remove(key);
    };
}

void FreedesktopNotificationService::onActionInvoked(uint id, const QString &actionKey)
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend())
        return; // another program's notification
    QJsonObject notification = shown->first;
    notification.insert(QStringLiteral("actionId"), actionKey);
    // With autoCancel, the notification is forgotten and closed on the service once its action
    // fires.
    if (shown->second) {
        m_shown.remove(id);
        closeNotification(id);
    }
    const QHash<quint64, Callback> callbacks = *m_callbacks; // a callback may unsubscribe
    for (const Callback &callback : callbacks)
        callback(notification);
}

void FreedesktopNotificationService::onNotificationClosed(uint id, uint)
{
    // Forgetting closed notifications keeps m_shown from growing; the close reason is not used.
    m_shown.remove(id);
}

void FreedesktopNotificationService::closeNotification(uint id)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("CloseNotification"))
        << id;
    // The reply is not awaited, so closing is best effort.
    m_bus.asyncCall(call, callTimeoutMs);
}

} // namespace mirvane
