/*
 * Decides whether to show a desktop notification for an incoming notification item, shows it
 * through the host, and turns a clicked notification back into a target for the registered
 * handler. bootstrap must run first: it reads the host window state, registers the single open
 * action and subscribes to focus changes and actions. Without it, no action type is attached and
 * activations are never received. Every awaited host call is followed by a QPointer check, because
 * the notifier can be destroyed while the host answers. The extra object built by extraFor is what
 * targetFromExtra reads back on activation.
 */
#include "client/notifications/desktop_notifier.h"

#include "client/api/json_read.h"
#include "client/host/host_services.h"
#include "client/notifications/notification_text.h"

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

DesktopNotifier::DesktopNotifier(HostServices *host, QObject *parent) : QObject(parent), m_host(host) {}

DesktopNotifier::~DesktopNotifier()
{
    // Only bootstrap sets these, so either may still be empty here.
    if (m_unsubscribeFocus)
        m_unsubscribeFocus();
    if (m_unsubscribeActions)
        m_unsubscribeActions();
}

QCoro::Task<void> DesktopNotifier::bootstrap()
{
    if (m_bootstrapped || !m_host)
        co_return;
    // Set before the first await, so a second call made while this one is suspended also returns
    // at once.
    m_bootstrapped = true;
    // The client UI can be rebuilt (or the program closed) while the host answers.
    QPointer<DesktopNotifier> self(this);
    co_await refreshHostWindowState();
    if (!self)
        co_return;

    const NotificationAction open{openActionId, openActionTitle, true};
    const NotificationActionType type{actionTypeId, {open}};
    const QList<NotificationActionType> types{type};
    const bool actionsAvailable = co_await m_host->registerNotificationActionTypes(types);
    if (!self)
        co_return;
    // If registration fails, actions stay unavailable: notifications are then shown without an
    // action type and no activation subscription is made.
    m_actionsAvailable = actionsAvailable;

    // The callbacks capture the QPointer, not this, so a callback that arrives after destruction
    // does nothing.
    m_unsubscribeFocus = m_host->onMainWindowFocusChanged([self](bool focused) {
        if (self)
            self->m_focus.hostFocused = focused;
    });
    if (m_actionsAvailable) {
        m_unsubscribeActions = m_host->onNotificationAction([self](const QJsonObject &notification) {
            if (self)
                self->activate(notification);
        });
        // An empty unsubscribe operation is taken as a failed subscription, so no action type is
        // attached to later notifications.
        if (!m_unsubscribeActions)
            m_actionsAvailable = false;
    }
}

std::function<void()> DesktopNotifier::setActivationHandler(ActivationHandler handler)
{
    m_handler = std::move(handler);
    // Each call bumps the generation, and an older returned operation then sees a different
    // number. For example, handler A gets 1 and handler B gets 2; calling A's operation finds 2
    // and leaves B in place.
    const quint64 generation = ++m_handlerGeneration;
    QPointer<DesktopNotifier> self(this);
    return [self, generation] {
        if (self && self->m_handlerGeneration == generation)
            self->m_handler = nullptr;
    };
}

QCoro::Task<bool> DesktopNotifier::shouldNotify()
{
    // With no host, page state alone decides: notify unless the page is both focused and visible.
    const bool pageActive = m_focus.pageFocused && m_focus.pageVisible;
    if (!m_host)
        co_return !pageActive;
    QPointer<DesktopNotifier> self(this);
    co_await refreshHostWindowState();
    if (!self)
        co_return false;
    // Unknown counts as active: a failed query must not turn notifications on.
    const bool hostActive =
        m_focus.hostFocused != false && m_focus.hostVisible != false && m_focus.hostMinimized != true;
    // For example, hostFocused none, hostVisible true and hostMinimized none count as active, so
    // with an active page nothing is shown.
    co_return !(pageActive && hostActive);
}

QCoro::Task<bool> DesktopNotifier::ensurePermission()
{
    if (!m_host)
        co_return false;
    QPointer<DesktopNotifier> self(this);
    const std::optional<bool> granted = co_await m_host->isNotificationPermissionGranted();
    if (!self)
        co_return false;
    // An unknown answer is treated as not granted and leads on to a request.
    if (granted.value_or(false))
        co_return true;
    const std::optional<QString> answer = co_await m_host->requestNotificationPermission();
    // Only the exact answer "granted" counts; none or any other text is a refusal.
    co_return answer == QStringLiteral("granted");
}

QCoro::Task<bool> DesktopNotifier::offer(QJsonObject item)
{
    if (!m_host)
        co_return false;
    QPointer<DesktopNotifier> self(this);
    // Focus is checked before permission, so permission is never asked for while the user is
    // looking at the window.
    const bool notify = co_await shouldNotify();
    if (!self || !notify)
        co_return false;
    const bool permitted = co_await ensurePermission();
    if (!self || !permitted)
        co_return false;
    DesktopNotification notification;
    notification.title = notificationText::title(item);
    notification.body = notificationText::body(item);
    notification.extra = extraFor(item);
    notification.autoCancel = true;
    // Attached only when bootstrap registered the type and subscribed to actions.
    if (m_actionsAvailable)
        notification.actionTypeId = actionTypeId;
    const bool shown = co_await m_host->showNotification(std::move(notification));
    co_return shown;
}

QJsonObject DesktopNotifier::extraFor(const QJsonObject &item)
{
    QJsonObject extra{{kindKey, notificationKind}, {notificationIdKey, json::textOrNull(item, u"id")}};
    // Every target key is inserted whether or not the item has it.
    for (const QString &key : targetKeys)
        extra.insert(key, json::textOrNull(item, key));
    return extra;
}

std::optional<NotificationTarget> DesktopNotifier::targetFromExtra(const QJsonObject &extra)
{
    // Anything without kind "notification" and a string notification id is rejected, so extras
    // from other notifications give none.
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

QCoro::Task<void> DesktopNotifier::refreshHostWindowState()
{
    QPointer<DesktopNotifier> self(this);
    HostServices *host = m_host;
    // Callers check m_host before reaching this. The three queries run in turn, and all three
    // values are stored together only after the last one answers.
    const std::optional<bool> focused = co_await host->queryMainWindow(WindowQuery::Focused);
    if (!self)
        co_return;
    const std::optional<bool> visible = co_await host->queryMainWindow(WindowQuery::Visible);
    if (!self)
        co_return;
    const std::optional<bool> minimized = co_await host->queryMainWindow(WindowQuery::Minimized);
    if (!self)
        co_return;
    m_focus.hostFocused = focused;
    m_focus.hostVisible = visible;
    m_focus.hostMinimized = minimized;
}

QCoro::Task<void> DesktopNotifier::bringWindowForward()
{
    QPointer<DesktopNotifier> self(this);
    HostServices *host = m_host;
    const std::optional<bool> minimized = co_await host->queryMainWindow(WindowQuery::Minimized);
    if (!self)
        co_return;
    // Unminimises only on an explicit true; an unknown answer skips this step and goes on to show
    // and focus.
    if (minimized.value_or(false))
        co_await host->actOnMainWindow(WindowAction::Unminimize);
    if (!self)
        co_return;
    co_await host->actOnMainWindow(WindowAction::Show);
    if (!self)
        co_return;
    co_await host->actOnMainWindow(WindowAction::SetFocus);
    if (!self)
        co_return;
    co_await host->actOnMainWindow(WindowAction::RequestUserAttention);
    if (!self)
        co_return;
    // Refreshed last, so focusState reflects the raised window.
    co_await refreshHostWindowState();
}

QCoro::Task<void> DesktopNotifier::activate(QJsonObject notification)
{
    // The host hands back the whole notification, and its "extra" member is the object extraFor
    // built.
    const auto target = targetFromExtra(json::object(notification, u"extra"));
    // Signed out (no handler): not even the window is raised.
    if (!target || !m_handler)
        co_return;
    QPointer<DesktopNotifier> self(this);
    co_await bringWindowForward();
    // Signing out while the window was raised empties the slot: then nothing opens.
    if (!self || !self->m_handler)
        co_return;
    const ActivationHandler handler = self->m_handler; // it may unregister itself
    handler(*target);
}

} // namespace mirvane
