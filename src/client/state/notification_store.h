#pragma once
#include "client/api/notification_counts.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "client/state/record_list_model.h"

namespace mirvane {

// The notification centre: notification items (newest first), unread mentions per
// channel and the service's unread total. Items are kept as converted from the
// service; unreadCount is held apart from the list because the list holds only what
// was loaded or pushed. Every change replaces the changed field as a whole.
class NotificationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QJsonObject> notifications READ notifications NOTIFY notificationsChanged)
    // The same list as a model for the centre's list view.
    Q_PROPERTY(mirvane::RecordListModel *notificationModel READ notificationModel CONSTANT)
    Q_PROPERTY(QMap<QString, int> channelTagCounts READ channelTagCounts NOTIFY channelTagCountsChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(bool hydrated READ hydrated NOTIFY hydratedChanged)
public:
    using TagCounts = ChannelTagCounts;

    explicit NotificationStore(QObject *parent = nullptr);

    const QList<QJsonObject> &notifications() const { return m_notifications; }
    RecordListModel *notificationModel() { return &m_notificationModel; }
    const TagCounts &channelTagCounts() const { return m_channelTagCounts; }
    int unreadCount() const { return m_unreadCount; }
    bool hydrated() const { return m_hydrated; }

    void applyCenterSnapshot(const QList<QJsonObject> &notifications, const TagCounts &channelTagCounts,
                             int unreadCount);
    void setNotifications(const QList<QJsonObject> &notifications);
    Q_INVOKABLE void setUnreadCount(int count);
    // Hub counts update: the list is untouched.
    void applyCountsSnapshot(int unreadCount, const TagCounts &channelTagCounts);
    Q_INVOKABLE void upsertNotification(const QJsonObject &item);
    Q_INVOKABLE void removeNotification(const QString &id);
    void setChannelTagCounts(const TagCounts &counts);
    Q_INVOKABLE void setChannelTagCount(const QString &channelId, int count);
    // The entry stays even at 0 (the sidebar shows no badge for it).
    Q_INVOKABLE void incrementChannelTagCount(const QString &channelId, int by = 1);
    // The entry goes away when it reaches 0.
    Q_INVOKABLE void decrementChannelTagCount(const QString &channelId, int by = 1);
    Q_INVOKABLE void markNotificationAsRead(const QString &id);
    Q_INVOKABLE void markChannelNotificationsAsRead(const QString &channelId);
    Q_INVOKABLE void markConversationNotificationsAsRead(const QString &conversationId);
    Q_INVOKABLE void markAllNotificationsAsRead();
    Q_INVOKABLE void reset();

    static bool isUnread(const QJsonObject &item);

signals:
    void notificationsChanged();
    void channelTagCountsChanged();
    void unreadCountChanged();
    void hydratedChanged();

private:
    RecordListModel m_notificationModel;
    void assignNotifications(QList<QJsonObject> notifications);
    void assignTagCounts(const TagCounts &counts);
    void assignUnreadCount(int count);
    void markHydrated();
    // Marks every unread item `matches` accepts as read; returns how many changed.
    template <typename Predicate>
    int markRead(Predicate matches);

    QList<QJsonObject> m_notifications;
    TagCounts m_channelTagCounts;
    int m_unreadCount = 0;
    bool m_hydrated = false;
};

} // namespace mirvane
