#include "host/notifications/freedesktop_notification_service.h"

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
    : DesktopNotificationService(parent), m_bus(std::move(bus))
{
    // Subscribing by service name makes the bus deliver only signals that the current
    // owner of org.freedesktop.Notifications sent.
    const bool invoked = m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                                       SLOT(onActionInvoked(uint, QString)));
    const bool closed = m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"),
                                      this, SLOT(onNotificationClosed(uint, uint)));
    m_subscribed = invoked && closed;
}

QCoro::Task<std::optional<QStringList>> FreedesktopNotificationService::fetchCapabilities()
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    // g++ 12 moves from a member named in co_return: return a local copy.
    const QStringList capabilities = reply.arguments().constFirst().toStringList();
    m_capabilities = capabilities;
    co_return capabilities;
}

QCoro::Task<bool> FreedesktopNotificationService::isPermissionGranted()
{
    const auto capabilities = co_await fetchCapabilities();
    co_return capabilities.has_value();
}

QCoro::Task<bool> FreedesktopNotificationService::requestPermission()
{
    // There is nothing to ask on this platform: granted when the service is there.
    const bool granted = co_await isPermissionGranted();
    co_return granted;
}

QCoro::Task<bool> FreedesktopNotificationService::registerActionType(QString typeId, QList<NotificationAction> actions)
{
    const auto capabilities = co_await fetchCapabilities();
    if (!m_subscribed || !capabilities || !capabilities->contains(QStringLiteral("actions")))
        co_return false;
    m_actionTypes.insert(typeId, actions);
    co_return true;
}

QCoro::Task<bool> FreedesktopNotificationService::show(DesktopNotificationRequest request)
{
    if (!m_bus.isConnected())
        co_return false;
    QStringList actions;
    const auto type = m_actionTypes.constFind(request.actionTypeId);
    if (type != m_actionTypes.cend()) {
        for (const NotificationAction &action : *type)
            actions << action.id << action.title;
    }
    // Servers that render markup would otherwise interpret text from other users.
    QString body = request.body;
    if (m_capabilities.contains(QStringLiteral("body-markup")))
        body = escapeMarkup(body);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    call << appName << uint(0) << QString() << request.title << body << actions << QVariantMap() << int(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    const uint id = reply.arguments().constFirst().toUInt();
    m_shown.insert(id, Shown{request.extra, request.autoCancel});
    co_return true;
}

void FreedesktopNotificationService::onActionInvoked(uint id, const QString &actionKey)
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend())
        return; // another program's notification
    const Shown entry = *shown;
    if (entry.autoCancel) {
        m_shown.remove(id);
        closeNotification(id);
    }
    emit actionPerformed(actionKey, entry.extra);
}

void FreedesktopNotificationService::onNotificationClosed(uint id, uint)
{
    m_shown.remove(id);
}

void FreedesktopNotificationService::closeNotification(uint id)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("CloseNotification"))
        << id;
    m_bus.asyncCall(call, callTimeoutMs);
}

} // namespace mirvane
