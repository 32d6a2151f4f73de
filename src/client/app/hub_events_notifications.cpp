// New notifications and the service's unread counts.
#include "client/app/hub_events.h"

#include "client/api/json_read.h"
#include "client/api/notification_counts.h"
#include "client/api/notification_item.h"
#include "client/state/conversation_store.h"
#include "client/state/notification_store.h"
#include "client/state/workspace_store.h"

namespace mirvane {

namespace {

QString viewed(const std::function<QString()> &place)
{
    // An unset hook counts as no place viewed, so it never matches a non-empty id.
    return place ? place() : QString();
}

bool concernsFriends(const QJsonObject &item)
{
    const QString category = json::text(item, u"type");
    // Either of two named types, or any non-blank friendshipId, marks the item as affecting the
    // friends list.
    return category == QLatin1String("friendRequest") || category == QLatin1String("friendAccepted")
        || !hubevent::id(item, u"friendshipId").isEmpty();
}

} // namespace

void HubEvents::onNotificationCreated(const QJsonObject &notification)
{
    // The record is turned into an item first, and every later check reads the item rather than
    // the raw payload.
    const QJsonObject item = notificationItemFromRecord(notification);
    const QString id = hubevent::id(item, u"id");
    if (id.isEmpty())
        return; // could be neither listed nor marked read
    // The user's own actions raise no notification; the id comes from the session record.
    if (const QString me = this->me(); !me.isEmpty() && hubevent::id(item, u"actorId") == me)
        return;

    const bool unread = NotificationStore::isUnread(item);
    const QString channelId = hubevent::id(item, u"channelId");
    // Only unread items take this shortcut. One for the channel on screen is marked read locally
    // and on the service, and is never stored or offered to the desktop.
    if (unread && !channelId.isEmpty() && channelId == viewed(m.hooks.viewed.channelId)) {
        m.notifications.markNotificationAsRead(id);
        markReadOnService(id);
        return;
    }
    const QString conversationId = hubevent::id(item, u"conversationId");
    if (unread && !conversationId.isEmpty() && conversationId == viewed(m.hooks.viewed.conversationId)) {
        // For a viewed conversation every notification of it is marked read locally, while only
        // this id is sent to the service.
        m.notifications.markConversationNotificationsAsRead(conversationId);
        markReadOnService(id);
        return;
    }

    m.notifications.upsertNotification(item);
    if (concernsFriends(item))
        reloadFriends();
    // Offered last, after the store already holds the item.
    if (m.hooks.offerDesktopNotification)
        m.hooks.offerDesktopNotification(item);
}

void HubEvents::onNotificationCountsUpdated(const QJsonObject &payload)
{
    // Both counts are derived from the payload and handed to the store together as one snapshot.
    m.notifications.applyCountsSnapshot(unreadCountFromReply(payload),
                                        normaliseChannelTagCounts(payload.value(u"channelTagCounts")));
}

} // namespace mirvane
