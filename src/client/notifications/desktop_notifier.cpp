#include "client/notifications/desktop_notifier.h"

#include "client/api/json_read.h"

#include "client/notifications/desktop_notification_service.h"
#include "client/notifications/notification_text.h"
#include "client/notifications/notification_window.h"

#include <QPointer>

namespace mirvane {

namespace {

const QString kindKey = QStringLiteral("kind");
const QString notificationIdKey = QStringLiteral("notificationId");
const QString notificationKind = QStringLiteral("notification");

// The item members an activation carries back, besides the notification id.
const QString targetKeys[] = {
    QStringLiteral("friendshipId"), QStringLiteral("serverId"),  QStringLiteral("channelId"),
    QStringLiteral("messageId"),    QStringLiteral("conversationId"), QStringLiteral("conversationMessageId"),
};

} // namespace

DesktopNotifier::DesktopNotifier(NotificationWindow &window, DesktopNotificationService &service, QObject *parent)
    : QObject(parent), m_window(window), m_service(service)
{
}

QCoro::Task<void> DesktopNotifier::bootstrap()
{
    if (m_bootstrapped)
        co_return;
    m_bootstrapped = true;

    m_focus.pageFocused = m_window.pageFocused();
    m_focus.pageVisible = m_window.pageVisible();
    connect(&m_window, &NotificationWindow::pageFocusChanged, this, [this](bool focused) { m_focus.pageFocused = focused; });
    connect(&m_window, &NotificationWindow::pageVisibilityChanged, this,
            [this](bool visible) { m_focus.pageVisible = visible; });
    refreshHostWindowState();

    const NotificationAction open{openActionId, openActionTitle};
    const QList<NotificationAction> actions{open};
    m_actionsAvailable = co_await m_service.registerActionType(actionTypeId, actions);
    connect(&m_window, &NotificationWindow::windowFocusChanged, this,
            [this](bool focused) { m_focus.hostFocused = focused; });
    if (m_actionsAvailable) {
        const auto subscription =
            connect(&m_service, &DesktopNotificationService::actionPerformed, this, &DesktopNotifier::onActionPerformed);
        if (!subscription)
            m_actionsAvailable = false;
    }
}

std::function<void()> DesktopNotifier::setActivationHandler(ActivationHandler handler)
{
    m_handler = std::move(handler);
    const quint64 generation = ++m_handlerGeneration;
    QPointer<DesktopNotifier> self(this);
    return [self, generation] {
        if (self && self->m_handlerGeneration == generation)
            self->m_handler = nullptr;
    };
}

bool DesktopNotifier::shouldNotify()
{
    const bool pageActive = m_focus.pageFocused && m_focus.pageVisible;
    refreshHostWindowState();
    // Unknown counts as active: a failed query must not turn notifications on.
    const bool hostActive =
        m_focus.hostFocused != false && m_focus.hostVisible != false && m_focus.hostMinimized != true;
    return !(pageActive && hostActive);
}

QCoro::Task<bool> DesktopNotifier::ensurePermission()
{
    const bool granted = co_await m_service.isPermissionGranted();
    if (granted)
        co_return true;
    const bool grantedOnRequest = co_await m_service.requestPermission();
    co_return grantedOnRequest;
}

QCoro::Task<bool> DesktopNotifier::offer(QJsonObject item)
{
    if (!shouldNotify())
        co_return false;
    const bool permitted = co_await ensurePermission();
    if (!permitted)
        co_return false;
    DesktopNotificationRequest request;
    request.title = notificationText::title(item);
    request.body = notificationText::body(item);
    request.extra = extraFor(item);
    request.autoCancel = true;
    if (m_actionsAvailable)
        request.actionTypeId = actionTypeId;
    const bool shown = co_await m_service.show(std::move(request));
    co_return shown;
}

QJsonObject DesktopNotifier::extraFor(const QJsonObject &item)
{
    QJsonObject extra{{kindKey, notificationKind}, {notificationIdKey, json::textOrNull(item, u"id")}};
    for (const QString &key : targetKeys)
        extra.insert(key, json::textOrNull(item, key));
    return extra;
}

std::optional<NotificationTarget> DesktopNotifier::targetFromExtra(const QJsonObject &extra)
{
    if (extra.value(kindKey).toString() != notificationKind || !extra.value(notificationIdKey).isString())
        return std::nullopt;
    NotificationTarget target;
    target.notificationId = extra.value(notificationIdKey).toString();
    target.friendshipId = json::optionalText(extra, targetKeys[0]);
    target.serverId = json::optionalText(extra, targetKeys[1]);
    target.channelId = json::optionalText(extra, targetKeys[2]);
    target.messageId = json::optionalText(extra, targetKeys[3]);
    target.conversationId = json::optionalText(extra, targetKeys[4]);
    target.conversationMessageId = json::optionalText(extra, targetKeys[5]);
    return target;
}

void DesktopNotifier::refreshHostWindowState()
{
    m_focus.hostFocused = m_window.isFocused();
    m_focus.hostVisible = m_window.isVisible();
    m_focus.hostMinimized = m_window.isMinimized();
}

void DesktopNotifier::bringWindowForward()
{
    if (m_window.isMinimized().value_or(false))
        m_window.unminimize();
    m_window.show();
    m_window.setFocus();
    m_window.requestUserAttention();
    refreshHostWindowState();
}

void DesktopNotifier::onActionPerformed(const QString &, const QJsonObject &extra)
{
    const auto target = targetFromExtra(extra);
    if (!target || !m_handler)
        return;
    bringWindowForward();
    // The handler may unregister itself while it runs.
    const ActivationHandler handler = m_handler;
    handler(*target);
}

} // namespace mirvane
