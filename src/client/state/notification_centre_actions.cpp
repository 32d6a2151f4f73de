/*
 * Coroutines that carry a notification centre change to both the store and the service. The load
 * awaits the centre request first and then hands the list, tag counts and unread total to the
 * store in one call. Each mark function updates the store before its request is awaited, so the
 * centre already shows the change while the request is in flight.
 */
#include "client/state/notification_centre_actions.h"

#include "client/api/notification_api.h"
#include "client/state/notification_store.h"

#include <algorithm>

namespace mirvane {

QCoro::Task<void> loadNotificationCentre(NotificationStore &store, RestTransport &rest)
{
    const auto centre = co_await notificationApi::getCenter(rest);
    // On failure the value is the empty snapshot.
    store.applyCenterSnapshot(centre.value.notifications, centre.value.channelTagCounts, centre.value.unreadCount);
}

// The id is taken by value so that it lives in the coroutine frame across the co_await; a
// reference could dangle once the caller returns.
QCoro::Task<void> markNotificationRead(NotificationStore &store, RestTransport &rest, QString notificationId)
{
    // The check runs against the store's current list, so an id that is not loaded or is already
    // read sends no request and leaves the counts untouched.
    const auto &items = store.notifications();
    const bool unread = std::any_of(items.cbegin(), items.cend(), [&](const QJsonObject &item) {
        return item.value(QStringLiteral("id")).toString() == notificationId && NotificationStore::isUnread(item);
    });
    if (!unread)
        co_return;
    store.markNotificationAsRead(notificationId);
    // Sent only after the local change, so a slow or failed request never delays what the centre
    // shows.
    co_await notificationApi::markAsRead(rest, notificationId);
}

QCoro::Task<void> markAllNotificationsRead(NotificationStore &store, RestTransport &rest)
{
    store.markAllNotificationsAsRead();
    // Unlike the single-entry case, this is sent even when nothing local was unread.
    co_await notificationApi::markAllAsRead(rest);
}

QCoro::Task<void> markChannelNotificationsRead(NotificationStore &store, RestTransport &rest, QString channelId)
{
    store.markChannelNotificationsAsRead(channelId);
    co_await notificationApi::markChannelAsRead(rest, channelId);
}

QCoro::Task<void> markConversationNotificationsRead(NotificationStore &store, RestTransport &rest,
                                                    QString conversationId)
{
    store.markConversationNotificationsAsRead(conversationId);
    co_await notificationApi::markConversationAsRead(rest, conversationId);
}

} // namespace mirvane
