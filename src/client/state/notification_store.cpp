/*
 * Holds the notification centre state: the item list kept newest first, unread mention counts per
 * channel, the unread total and whether any data has arrived yet. Every write goes through the
 * assign helpers, which compare the new value with the stored one and emit the matching change
 * signal only when it differs; the constructor's connection passes each new list on to the list
 * model. Snapshots replace fields outright, while the mark functions flip items to read and lower
 * the unread total by the number they changed, clamped at zero.
 */
#include "client/state/notification_store.h"

#include "client/api/json_read.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace mirvane {

namespace {

// Keys built once and shared by every lookup below.
const QString idKey = QStringLiteral("id");
const QString isReadKey = QStringLiteral("isRead");
const QString readAtKey = QStringLiteral("readAt");
const QString channelIdKey = QStringLiteral("channelId");
const QString conversationIdKey = QStringLiteral("conversationId");

// Unreadable times sort as the oldest.
qint64 createdAtMs(const QJsonObject &item)
{
    // With the oldest key, items without a readable time land at the end of the newest-first
    // order.
    const QDateTime time = json::time(item, u"createdAt");
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Each item's time is parsed once into a key instead of on every comparison.
QList<QJsonObject> newestFirst(QList<QJsonObject> items)
{
    QList<std::pair<qint64, QJsonObject>> keyed;
    keyed.reserve(items.size());
    for (auto &item : items)
        keyed.append({createdAtMs(item), std::move(item)});
    // A stable sort in descending time, so items with equal times, including all unreadable ones,
    // keep their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QJsonObject> sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

// Drops zero or negative counts and empty channel ids, so every kept entry is a badge worth
// showing.
NotificationStore::TagCounts positiveOnly(const NotificationStore::TagCounts &counts)
{
    NotificationStore::TagCounts kept;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 0 && !it.key().isEmpty())
            kept.insert(it.key(), it.value());
    }
    return kept;
}

int unreadIn(const QList<QJsonObject> &items)
{
    return int(std::count_if(items.cbegin(), items.cend(), NotificationStore::isUnread));
}

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

NotificationStore::NotificationStore(QObject *parent) : QObject(parent)
{
    // Keeps the model in step with the list; because assignNotifications emits only on a real
    // change, the model is not refilled for an unchanged list.
    connect(this, &NotificationStore::notificationsChanged, this,
            [this] { m_notificationModel.setRecords(m_notifications); });
}

bool NotificationStore::isUnread(const QJsonObject &item)
{
    // An item without isRead counts as unread.
    return !item.value(isReadKey).toBool(false);
}

void NotificationStore::applyCenterSnapshot(const QList<QJsonObject> &notifications, const TagCounts &channelTagCounts,
                                            int unreadCount)
{
    assignNotifications(newestFirst(notifications));
    assignTagCounts(positiveOnly(channelTagCounts));
    assignUnreadCount(unreadCount);
    markHydrated();
}

// Here the unread total is counted from the given list itself rather than taken from the service.
void NotificationStore::setNotifications(const QList<QJsonObject> &notifications)
{
    assignNotifications(newestFirst(notifications));
    assignUnreadCount(unreadIn(m_notifications));
    markHydrated();
}

void NotificationStore::setUnreadCount(int count)
{
    assignUnreadCount(count);
    markHydrated();
}

void NotificationStore::applyCountsSnapshot(int unreadCount, const TagCounts &channelTagCounts)
{
    assignUnreadCount(unreadCount);
    assignTagCounts(positiveOnly(channelTagCounts));
    markHydrated();
}

// The unread total moves by the change this one item makes: a new unread item adds 1, an existing
// item going from read to unread adds 1, going from unread to read subtracts 1, otherwise it
// stays.
void NotificationStore::upsertNotification(const QJsonObject &item)
{
    const QString id = item.value(idKey).toString();
    if (id.isEmpty())
        return; // nothing could address it later
    QList<QJsonObject> items = m_notifications;
    const auto stored = std::find_if(items.begin(), items.end(),
                                     [&](const QJsonObject &entry) { return entry.value(idKey).toString() == id; });
    int delta = 0;
    if (stored == items.end()) {
        delta = isUnread(item) ? 1 : 0;
        items.prepend(item);
    } else {
        if (!isUnread(*stored) && isUnread(item))
            delta = 1;
        else if (isUnread(*stored) && !isUnread(item))
            delta = -1;
        *stored = item;
    }
    // Re-sorted because the item's creation time may belong anywhere in the list, not only at the
    // front where a new item was put.
    assignNotifications(newestFirst(std::move(items)));
    assignUnreadCount(m_unreadCount + delta);
    markHydrated();
}

// Only the list changes; the unread total, tag counts and hydrated flag stay as they are.
void NotificationStore::removeNotification(const QString &id)
{
    QList<QJsonObject> items = m_notifications;
    items.removeIf([&](const QJsonObject &entry) { return entry.value(idKey).toString() == id; });
    assignNotifications(std::move(items));
}

void NotificationStore::setChannelTagCounts(const TagCounts &counts)
{
    assignTagCounts(positiveOnly(counts));
    markHydrated();
}

void NotificationStore::setChannelTagCount(const QString &channelId, int count)
{
    // An empty channel id is ignored, as in the other per-channel setters.
    if (channelId.isEmpty())
        return;
    TagCounts counts = m_channelTagCounts;
    if (count <= 0)
        counts.remove(channelId);
    else
        counts.insert(channelId, count);
    assignTagCounts(counts);
}

void NotificationStore::incrementChannelTagCount(const QString &channelId, int by)
{
    if (channelId.isEmpty())
        return;
    TagCounts counts = m_channelTagCounts;
    // Added in 64 bits and clamped to the int range, so for example a count at the int maximum
    // plus 1 stays at the maximum and a negative step stops at 0.
    const qint64 next = qint64(counts.value(channelId, 0)) + by;
    counts.insert(channelId, int(std::clamp<qint64>(next, 0, std::numeric_limits<int>::max())));
    assignTagCounts(counts);
}

void NotificationStore::decrementChannelTagCount(const QString &channelId, int by)
{
    // Channels without an entry and non-positive steps are ignored; for example a count of 3
    // lowered by 5 becomes 0 and the entry is removed.
    if (channelId.isEmpty() || by <= 0 || !m_channelTagCounts.contains(channelId))
        return;
    TagCounts counts = m_channelTagCounts;
    const int next = std::max(0, counts.value(channelId) - by);
    if (next == 0)
        counts.remove(channelId);
    else
        counts.insert(channelId, next);
    assignTagCounts(counts);
}

// Works on a copy and assigns it only when something changed, so observers hear one signal per
// call at most.
template <typename Predicate>
int NotificationStore::markRead(Predicate matches)
{
    QList<QJsonObject> items = m_notifications;
    int changed = 0;
    for (QJsonObject &item : items) {
        if (!isUnread(item) || !matches(item))
            continue;
        const QString ownReadAt = item.value(readAtKey).toString();
        item.insert(isReadKey, true);
        // A readAt the item already carries is kept; only an item without one is stamped with the
        // current time.
        item.insert(readAtKey, ownReadAt.isEmpty() ? nowIso() : ownReadAt);
        ++changed;
    }
    if (changed > 0)
        assignNotifications(newestFirst(std::move(items)));
    return changed;
}

// The matched item's channel id is captured during the scan so that that channel's tag count drops
// by one; an item without a channel id leaves the counts alone.
void NotificationStore::markNotificationAsRead(const QString &id)
{
    QString channelId;
    const int changed = markRead([&](const QJsonObject &item) {
        if (item.value(idKey).toString() != id)
            return false;
        channelId = item.value(channelIdKey).toString();
        return true;
    });
    if (changed == 0)
        return;
    decrementChannelTagCount(channelId, 1);
    assignUnreadCount(m_unreadCount - 1);
}

void NotificationStore::markChannelNotificationsAsRead(const QString &channelId)
{
    if (channelId.isEmpty())
        return;
    const int changed =
        markRead([&](const QJsonObject &item) { return item.value(channelIdKey).toString() == channelId; });
    // The channel's tag count is cleared even when no loaded item changed, since the list may not
    // hold every item of that channel.
    TagCounts counts = m_channelTagCounts;
    counts.remove(channelId);
    assignTagCounts(counts);
    assignUnreadCount(m_unreadCount - changed);
}

void NotificationStore::markConversationNotificationsAsRead(const QString &conversationId)
{
    if (conversationId.isEmpty())
        return;
    const int changed =
        markRead([&](const QJsonObject &item) { return item.value(conversationIdKey).toString() == conversationId; });
    // Conversation items have no per-channel tag count, so only the total moves.
    assignUnreadCount(m_unreadCount - changed);
}

void NotificationStore::markAllNotificationsAsRead()
{
    // Whatever the list held, the counts are cleared below, since unloaded items are counted too.
    markRead([](const QJsonObject &) { return true; });
    assignTagCounts({});
    assignUnreadCount(0);
}

void NotificationStore::reset()
{
    assignNotifications({});
    assignTagCounts({});
    assignUnreadCount(0);
    // The hydrated signal is emitted only when the flag actually drops.
    if (m_hydrated) {
        m_hydrated = false;
        emit hydratedChanged();
    }
}

void NotificationStore::assignNotifications(QList<QJsonObject> notifications)
{
    // Equal lists emit nothing, which also keeps the model from being refilled.
    if (m_notifications == notifications)
        return;
    m_notifications = std::move(notifications);
    emit notificationsChanged();
}

void NotificationStore::assignTagCounts(const TagCounts &counts)
{
    if (m_channelTagCounts == counts)
        return;
    m_channelTagCounts = counts;
    emit channelTagCountsChanged();
}

void NotificationStore::assignUnreadCount(int count)
{
    // A total that would go negative is stored as 0.
    count = std::max(0, count);
    if (m_unreadCount == count)
        return;
    m_unreadCount = count;
    emit unreadCountChanged();
}

void NotificationStore::markHydrated()
{
    // Once set, the flag stays until reset, and the signal fires only on the first change.
    if (m_hydrated)
        return;
    m_hydrated = true;
    emit hydratedChanged();
}

} // namespace mirvane
