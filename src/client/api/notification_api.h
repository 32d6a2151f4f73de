#pragma once
#include "client/api/api_types.h"
#include "client/api/notification_counts.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The notification centre.
namespace mirvane::notificationApi {

// What one mark-read call covers: exactly one of some notifications, a channel,
// a conversation, or everything.
class MarkReadTarget {
public:
    static MarkReadTarget notifications(const QStringList &notificationIds);
    static MarkReadTarget channel(const QString &channelId);
    static MarkReadTarget conversation(const QString &conversationId);
    static MarkReadTarget all();

    const QJsonObject &body() const { return m_body; }

private:
    explicit MarkReadTarget(QJsonObject body) : m_body(std::move(body)) {}
    QJsonObject m_body;
};

// The three loads of the centre, together.
struct CenterSnapshot {
    QList<QJsonObject> notifications; // notification items
    ChannelTagCounts channelTagCounts;
    int unreadCount = 0;
};

// Notification items (converted from the service's records).
QCoro::Task<ApiResult<QList<QJsonObject>>> getNotifications(RestTransport &rest);
// Not a number counts as 0.
QCoro::Task<ApiResult<int>> getUnreadCount(RestTransport &rest);
QCoro::Task<ApiResult<ChannelTagCounts>> getChannelTagCounts(RestTransport &rest);
// Callers do not read the reply.
OutcomeTask markRead(RestTransport &rest, const MarkReadTarget &target);

OutcomeTask markAsRead(RestTransport &rest, const QString &notificationId);
OutcomeTask markChannelAsRead(RestTransport &rest, const QString &channelId);
OutcomeTask markConversationAsRead(RestTransport &rest, const QString &conversationId);
OutcomeTask markAllAsRead(RestTransport &rest);

// Issues the three loads at once; fails when any of them fails.
QCoro::Task<ApiResult<CenterSnapshot>> getCenter(RestTransport &rest);

} // namespace mirvane::notificationApi
