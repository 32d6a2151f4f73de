#include "client/state/unread_store.h"

#include "client/api/json_read.h"
#include "client/api/record_rules.h"

#include <algorithm>

namespace mirvane {
namespace {

// Sets the marker when the state has non-empty text for it, else removes it.
bool applyMarker(TextMap &map, const QString &channelId, const QJsonObject *state, QStringView member)
{
    const QString value = state ? json::text(*state, member) : QString();
    if (value.isEmpty())
        return map.remove(channelId) > 0;
    const auto it = map.constFind(channelId);
    if (it != map.constEnd() && *it == value)
        return false;
    map.insert(channelId, value);
    return true;
}

} // namespace

UnreadStore::UnreadStore(QObject *parent) : QObject(parent) {}

int UnreadStore::totalCount() const
{
    qint64 total = 0;
    for (int count : m_counts)
        total += std::max(0, count);
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

void UnreadStore::apply(const QList<std::pair<QString, const QJsonObject *>> &states)
{
    CountMap counts = m_counts;
    TextMap firstUnreadAt = m_firstUnreadAt;
    TextMap firstUnreadMessageId = m_firstUnreadMessageId;
    TextMap lastReadAt = m_lastReadAt;
    TextMap lastReadMessageId = m_lastReadMessageId;
    bool countsChangedNow = false;
    bool markers[4] = {false, false, false, false};
    for (const auto &[channelId, state] : states) {
        if (channelId.isEmpty())
            continue;
        const int count = state ? readStateUnreadCount(*state) : 0;
        if (!counts.contains(channelId) || counts.value(channelId) != count) {
            counts.insert(channelId, count);
            countsChangedNow = true;
        }
        markers[0] |= applyMarker(firstUnreadAt, channelId, state, u"firstUnreadAt");
        markers[1] |= applyMarker(firstUnreadMessageId, channelId, state, u"firstUnreadMessageId");
        markers[2] |= applyMarker(lastReadAt, channelId, state, u"lastReadAt");
        markers[3] |= applyMarker(lastReadMessageId, channelId, state, u"lastReadMessageId");
    }
    if (countsChangedNow) {
        m_counts = std::move(counts);
        emit countsChanged();
    }
    if (markers[0]) {
        m_firstUnreadAt = std::move(firstUnreadAt);
        emit firstUnreadAtChanged();
    }
    if (markers[1]) {
        m_firstUnreadMessageId = std::move(firstUnreadMessageId);
        emit firstUnreadMessageIdChanged();
    }
    if (markers[2]) {
        m_lastReadAt = std::move(lastReadAt);
        emit lastReadAtChanged();
    }
    if (markers[3]) {
        m_lastReadMessageId = std::move(lastReadMessageId);
        emit lastReadMessageIdChanged();
    }
}

void UnreadStore::setServerSnapshots(const QStringList &textChannelIds, const RecordList &readStates)
{
    QList<std::pair<QString, const QJsonObject *>> states;
    states.reserve(textChannelIds.size());
    for (const QString &channelId : textChannelIds) {
        const auto found = std::find_if(readStates.cbegin(), readStates.cend(), [&](const QJsonObject &state) {
            return recordId(state, u"channelId") == channelId;
        });
        states.append({channelId, found == readStates.cend() ? nullptr : &*found});
    }
    apply(states);
}

void UnreadStore::applySnapshot(const QJsonObject &readState)
{
    apply({{recordId(readState, u"channelId"), &readState}});
}

void UnreadStore::incrementFromMessage(const QString &channelId, const QString &messageId,
                                       const QString &createdAt)
{
    if (channelId.isEmpty())
        return;
    m_counts.insert(channelId, std::max(0, m_counts.value(channelId, 0)) + 1);
    emit countsChanged();
    if (!m_firstUnreadAt.contains(channelId) && !createdAt.isEmpty()) {
        m_firstUnreadAt.insert(channelId, createdAt);
        emit firstUnreadAtChanged();
    }
    if (!m_firstUnreadMessageId.contains(channelId) && !messageId.isEmpty()) {
        m_firstUnreadMessageId.insert(channelId, messageId);
        emit firstUnreadMessageIdChanged();
    }
}

void UnreadStore::clearCount(const QString &channelId)
{
    const auto it = m_counts.constFind(channelId);
    if (it != m_counts.constEnd() && *it == 0)
        return;
    m_counts.insert(channelId, 0);
    emit countsChanged();
}

void UnreadStore::setViewportState(const QString &channelId, bool atBottom)
{
    if (m_viewportChannelId == channelId && m_viewportAtBottom == atBottom)
        return;
    if (m_viewportChannelId != channelId) {
        m_viewportChannelId = channelId;
        emit viewportChannelIdChanged();
    }
    if (m_viewportAtBottom != atBottom) {
        m_viewportAtBottom = atBottom;
        emit viewportAtBottomChanged();
    }
}

void UnreadStore::reset()
{
    m_counts.clear();
    emit countsChanged();
    m_firstUnreadAt.clear();
    emit firstUnreadAtChanged();
    m_firstUnreadMessageId.clear();
    emit firstUnreadMessageIdChanged();
    m_lastReadAt.clear();
    emit lastReadAtChanged();
    m_lastReadMessageId.clear();
    emit lastReadMessageIdChanged();
    setViewportState(QString(), false);
}

} // namespace mirvane
