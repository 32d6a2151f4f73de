/*
 * Wraps the notification centre's endpoints: three reads whose bodies go through the reply
 * readers, and one mark-read POST whose JSON body comes from a MarkReadTarget. Each single-target
 * mark helper only picks a factory and forwards to markRead. getCenter starts all three reads at
 * once and combines them into one snapshot or into the first error found.
 */
#include "client/api/notification_api.h"

#include "client/api/api_call.h"
#include "client/api/notification_item.h"

#include <QJsonArray>

namespace mirvane::notificationApi {

using namespace apicall;

MarkReadTarget MarkReadTarget::notifications(const QStringList &notificationIds)
{
    // The ids go as a JSON array under a single key; markAsRead passes a list of one id.
    return MarkReadTarget(QJsonObject{{"notificationIds", QJsonArray::fromStringList(notificationIds)}});
}

MarkReadTarget MarkReadTarget::channel(const QString &channelId)
{
    return MarkReadTarget(QJsonObject{{"channelId", channelId}});
}

MarkReadTarget MarkReadTarget::conversation(const QString &conversationId)
{
    return MarkReadTarget(QJsonObject{{"conversationId", conversationId}});
}

MarkReadTarget MarkReadTarget::all()
{
    // Each factory builds a body with exactly one key, so one target never mixes kinds.
    return MarkReadTarget(QJsonObject{{"markAll", true}});
}

// A body that is neither a list nor an object holding a notifications list converts to no items.
QCoro::Task<ApiResult<QList<QJsonObject>>> getNotifications(RestTransport &rest)
{
    return convertBody(call(rest, "GET", path(u"/notifications")), notificationItemsFromReply);
}

QCoro::Task<ApiResult<int>> getUnreadCount(RestTransport &rest)
{
    return convertBody(call(rest, "GET", path(u"/notifications/unread-count")), unreadCountFromReply);
}

QCoro::Task<ApiResult<ChannelTagCounts>> getChannelTagCounts(RestTransport &rest)
{
    return convertBody(call(rest, "GET", path(u"/notifications/channel-tag-counts")), normaliseChannelTagCounts);
}

OutcomeTask markRead(RestTransport &rest, const MarkReadTarget &target)
{
    return callDiscarding(rest, "POST", path(u"/notifications/read"), target.body());
}

OutcomeTask markAsRead(RestTransport &rest, const QString &notificationId)
{
    return markRead(rest, MarkReadTarget::notifications({notificationId}));
}

OutcomeTask markChannelAsRead(RestTransport &rest, const QString &channelId)
{
    return markRead(rest, MarkReadTarget::channel(channelId));
}

OutcomeTask markConversationAsRead(RestTransport &rest, const QString &conversationId)
{
    return markRead(rest, MarkReadTarget::conversation(conversationId));
}

OutcomeTask markAllAsRead(RestTransport &rest)
{
    return markRead(rest, MarkReadTarget::all());
}

QCoro::Task<ApiResult<CenterSnapshot>> getCenter(RestTransport &rest)
{
    // Tasks start eagerly: all three requests are out before the first wait.
    auto notifications = getNotifications(rest);
    auto tagCounts = getChannelTagCounts(rest);
    auto unreadCount = getUnreadCount(rest);
    ApiResult<QList<QJsonObject>> loadedNotifications = co_await std::move(notifications);
    ApiResult<ChannelTagCounts> loadedTagCounts = co_await std::move(tagCounts);
    ApiResult<int> loadedUnreadCount = co_await std::move(unreadCount);
    // Errors are checked in the order notifications, tag counts, unread count. When several loads
    // fail, only the first in that order is reported, with an empty snapshot as the value.
    for (std::optional<ApiError> *error :
         {&loadedNotifications.error, &loadedTagCounts.error, &loadedUnreadCount.error}) {
        if (*error)
            co_return ApiResult<CenterSnapshot>{CenterSnapshot{}, std::move(**error)};
    }
    co_return ApiResult<CenterSnapshot>{
        CenterSnapshot{std::move(loadedNotifications.value), std::move(loadedTagCounts.value),
                       loadedUnreadCount.value},
        std::nullopt};
}

} // namespace mirvane::notificationApi
