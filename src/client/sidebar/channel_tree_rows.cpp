/*
 * Flattens a server's categories, channels and voice occupants into sidebar rows in display order.
 * buildChannelTreeRows walks the top-level order from topLevelOrder and puts a slot row before the
 * first item and after each item. An expanded category adds its own slots around every child, and
 * appendChannel adds each channel row followed by its occupant lines. Every row carries its
 * categoryId and index, so a drop on any row maps to a layout place. All data comes in one
 * ChannelTreeInputs value, and nothing is kept between calls.
 */
#include "client/sidebar/channel_tree_rows.h"

#include "client/api/json_read.h"
#include "client/sidebar/channel_layout.h"
#include "client/state/permission_rules.h"

#include <algorithm>

namespace mirvane {
namespace {

// Counts as speaking only when the occupant record says speaking, is not muted, and this user has
// not muted them locally.
bool speakingAloud(const QJsonObject &occupant, const QSet<QString> &localMuted)
{
    return json::boolean(occupant, u"isSpeaking") && !json::boolean(occupant, u"isMuted")
        && !localMuted.contains(json::text(occupant, u"userId"));
}

// An empty category id becomes "top" in the id, so top-level and nested slots never collide, e.g.
// slot:top:0 and slot:c7:2.
QJsonObject slotRow(const QString &categoryId, int index)
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("slot:%1:%2").arg(categoryId.isEmpty() ? QStringLiteral("top") : categoryId).arg(index)},
        {QStringLiteral("kind"), QStringLiteral("slot")},
        {QStringLiteral("categoryId"), categoryId},
        {QStringLiteral("index"), index},
        {QStringLiteral("nested"), !categoryId.isEmpty()},
    };
}

// Returns an empty object when the user is not found; callers read that as "not a member".
QJsonObject memberById(const RecordList &members, const QString &userId)
{
    for (const QJsonObject &member : members)
        if (json::text(member, u"userId") == userId)
            return member;
    return {};
}

// An occupant line also carries its channel's place, so a drop on it lands where the channel is.
QJsonObject occupantRow(const ChannelTreeInputs &in, const QString &channelId, const QJsonObject &occupant,
                        bool connectedHere, const QString &categoryId, int index)
{
    // The avatar is taken first from the occupant record, then from the member record, and last
    // from the own avatar, which is used only on the own line.
    const QString userId = json::text(occupant, u"userId");
    const QJsonObject member = memberById(in.members, userId);
    // An empty userId never counts as self, even when selfUserId is also empty.
    const bool self = userId == in.selfUserId && !userId.isEmpty();
    QString avatar = json::text(occupant, u"avatarUrl");
    if (avatar.isEmpty())
        avatar = json::text(member, u"avatarUrl");
    if (avatar.isEmpty() && self)
        avatar = in.selfAvatarUrl;
    QString name = json::text(occupant, u"displayName");
    // The name falls back to the member's label, or to the raw userId when there is no member
    // record.
    if (name.isEmpty())
        name = member.isEmpty() ? userId : memberLabel(member);
    // The own line never shows as locally muted.
    const bool localMuted = !self && in.localMutedUserIds.contains(userId);
    // The voice flags (speaking, live, serverMuted, micOff, selfDeafened) are set only for the
    // channel this user is connected to. micOff requires that the member is not server-muted, so
    // the two icons never show together.
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("occupant:%1:%2").arg(channelId, userId)},
        {QStringLiteral("kind"), QStringLiteral("occupant")},
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("userId"), userId},
        {QStringLiteral("name"), name},
        {QStringLiteral("avatarUrl"), avatar},
        {QStringLiteral("initial"), name.left(1).toUpper()},
        {QStringLiteral("nested"), !categoryId.isEmpty()},
        {QStringLiteral("categoryId"), categoryId},
        {QStringLiteral("index"), index},
        {QStringLiteral("isSelf"), self},
        {QStringLiteral("isMember"), !member.isEmpty()},
        {QStringLiteral("isBot"), json::boolean(member, u"isBot")},
        {QStringLiteral("speaking"), connectedHere && speakingAloud(occupant, in.localMutedUserIds)},
        {QStringLiteral("live"), connectedHere && in.sharingUserIds.contains(userId)},
        {QStringLiteral("serverMuted"), connectedHere && json::boolean(member, u"isMuted")},
        {QStringLiteral("micOff"), connectedHere && !json::boolean(member, u"isMuted")
                                       && json::boolean(occupant, u"isMuted")},
        {QStringLiteral("selfDeafened"), connectedHere && self && in.deafened},
        {QStringLiteral("localMuted"), localMuted},
        {QStringLiteral("pending"), !in.movingUserId.isEmpty() && in.movingUserId == userId},
    };
}

void appendChannel(RecordList &rows, const ChannelTreeInputs &in, const QJsonObject &channel, int index)
{
    const QString id = recordId(channel);
    const QString categoryId = json::text(channel, u"categoryId");
    const bool voice = json::text(channel, u"type") == u"voice";
    const bool active = id == in.activeChannelId;
    // Requires a voice channel and a non-empty connected id, so an empty id can never match.
    const bool connected = voice && !in.connectedChannelId.isEmpty() && id == in.connectedChannelId;
    // The connected channel shows live participants, other voice channels show the stored
    // snapshot, and text channels get no occupants.
    const RecordList occupants = voice ? orderVoiceOccupants(connected ? in.liveParticipants
                                                                       : in.channelParticipants.value(id),
                                                             in.localMutedUserIds)
                                       : RecordList{};
    // Text channels alone get the unread and mention flags; unread is also suppressed on the
    // active channel.
    rows << QJsonObject{
        {QStringLiteral("id"), QStringLiteral("channel:") + id},
        {QStringLiteral("kind"), QStringLiteral("channel")},
        {QStringLiteral("itemId"), id},
        {QStringLiteral("name"), json::text(channel, u"name")},
        {QStringLiteral("type"), voice ? QStringLiteral("voice") : QStringLiteral("text")},
        {QStringLiteral("symbol"), voice ? QStringLiteral("◉") : QStringLiteral("#")},
        {QStringLiteral("categoryId"), categoryId},
        {QStringLiteral("nested"), !categoryId.isEmpty()},
        {QStringLiteral("index"), index},
        {QStringLiteral("active"), active},
        {QStringLiteral("connected"), connected},
        {QStringLiteral("connectedBadge"), connected && !active},
        {QStringLiteral("unread"), !voice && !active && in.unreadCounts.value(id) > 0},
        {QStringLiteral("mentionBadge"), voice ? QString() : mentionBadgeText(in.tagCounts.value(id))},
        {QStringLiteral("occupantCount"), int(occupants.size())},
    };
    // Occupant lines follow their channel and carry its category and index, so a drop on one lands
    // at the channel's place.
    for (const QJsonObject &occupant : occupants)
        rows << occupantRow(in, id, occupant, connected, categoryId, index);
}

} // namespace

RecordList orderVoiceOccupants(const RecordList &occupants, const QSet<QString> &localMutedUserIds)
{
    RecordList ordered = occupants;
    // A stable partition puts speakers first and keeps the order within each group: [A quiet, B
    // speaking, C quiet, D speaking] becomes [B, D, A, C].
    std::stable_partition(ordered.begin(), ordered.end(),
                          [&](const QJsonObject &o) { return speakingAloud(o, localMutedUserIds); });
    return ordered;
}

QString mentionBadgeText(int count)
{
    if (count <= 0)
        return {};
    // For example, 5 gives "5", 100 gives "99+", and 0 or a negative count gives an empty text.
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

RecordList buildChannelTreeRows(const ChannelTreeInputs &in)
{
    RecordList rows;
    // These lookups are by id; an id that is absent gives an empty record and so a row with an
    // empty name.
    QHash<QString, QJsonObject> categoryById;
    for (const QJsonObject &category : in.categories)
        categoryById.insert(recordId(category), category);
    QHash<QString, QJsonObject> channelById;
    for (const QJsonObject &channel : in.channels)
        channelById.insert(recordId(channel), channel);

    const QList<LayoutItem> top = topLevelOrder(in.categories, in.channels);
    // Top-level slots are numbered 0 to top.size(): slot i sits before item i, and slot i + 1
    // comes after it.
    rows << slotRow({}, 0);
    for (int i = 0; i < top.size(); ++i) {
        const LayoutItem &item = top[i];
        if (item.kind == LayoutItem::Kind::Channel) {
            appendChannel(rows, in, channelById.value(item.id), i);
        } else {
            const QJsonObject category = categoryById.value(item.id);
            const RecordList children = channelsOfCategory(in.channels, item.id);
            // A collapsed category hides its slots and children, but childCount still counts them.
            const bool collapsed = in.collapsedCategoryIds.contains(item.id);
            rows << QJsonObject{
                {QStringLiteral("id"), QStringLiteral("category:") + item.id},
                {QStringLiteral("kind"), QStringLiteral("category")},
                {QStringLiteral("itemId"), item.id},
                {QStringLiteral("name"), json::text(category, u"name")},
                {QStringLiteral("symbol"), QStringLiteral("≡")},
                {QStringLiteral("index"), i},
                {QStringLiteral("collapsed"), collapsed},
                {QStringLiteral("childCount"), int(children.size())},
            };
            if (!collapsed) {
                rows << slotRow(item.id, 0);
                for (int c = 0; c < children.size(); ++c) {
                    // Children use their position inside the category as index, not the top-level
                    // position.
                    appendChannel(rows, in, children[c], c);
                    rows << slotRow(item.id, c + 1);
                }
            }
        }
        rows << slotRow({}, i + 1);
    }
    return rows;
}

} // namespace mirvane
