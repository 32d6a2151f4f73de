/*
 * Turns grouped member records into flat row objects for the member list and caches them per user
 * between rebuilds. Each row carries the section key, label, role colour, a presence normalised to
 * online, idle, dnd or offline, and a translation key for its status line. MemberRowCache reuses a
 * row only while that member's record and section are unchanged. It drops every row when the
 * roles, own user id, own presence or local mute set change. MemberRowsModel exposes the row
 * fields to views under its added roles.
 */
#include "client/members/member_rows.h"

#include "client/api/json_read.h"
#include "client/state/permission_rules.h"
#include "client/state/role_hierarchy.h"

namespace mirvane {

QString presenceLabelKey(const QString &status)
{
    // Any other status, including empty, maps to the offline key.
    if (status == u"online" || status == u"idle" || status == u"dnd")
        return QStringLiteral("presence.") + status;
    return QStringLiteral("presence.offline");
}

namespace {

QJsonObject memberRow(const QJsonObject &member, const QString &userId, const QString &section,
                      const MemberRowInputs &in, const RoleRanking &ranking)
{
    QString presence = json::text(member, u"status");
    // The own row takes the presence passed in, overriding the record's status.
    if (userId == in.selfUserId)
        presence = in.selfPresence;
    if (presence != u"online" && presence != u"idle" && presence != u"dnd")
        presence = QStringLiteral("offline");
    const QString label = memberLabel(member);
    QString statusKey = presenceLabelKey(presence);
    // Server mute outranks local mute, and either replaces the presence label key.
    if (json::boolean(member, u"isMuted"))
        statusKey = QStringLiteral("members.status.serverMuted");
    else if (in.localMutedUserIds.contains(userId))
        statusKey = QStringLiteral("members.status.localMuted");
    // The initial is the label's first character upper-cased, empty when the label is empty.
    return QJsonObject{{QStringLiteral("userId"), userId},
                       {QStringLiteral("section"), section},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("username"), json::text(member, u"username")},
                       {QStringLiteral("color"), ranking.memberColor(member).value_or(QString())},
                       {QStringLiteral("avatarUrl"), json::text(member, u"avatarUrl")},
                       {QStringLiteral("initial"), label.left(1).toUpper()},
                       {QStringLiteral("presence"), presence},
                       {QStringLiteral("statusKey"), statusKey},
                       {QStringLiteral("isBot"), json::boolean(member, u"isBot")}};
}

} // namespace

QList<QJsonObject> buildMemberRows(const MemberRowInputs &in)
{
    const RoleRanking ranking(in.roles);
    QList<QJsonObject> rows;
    for (const MemberListGroup &group : in.groups) {
        for (const QJsonObject &member : group.members) {
            const QString userId = json::text(member, u"userId");
            // Records without a userId get no row.
            if (!userId.isEmpty())
                rows << memberRow(member, userId, group.key, in, ranking);
        }
    }
    return rows;
}

QList<QJsonObject> MemberRowCache::rows(const MemberRowInputs &in)
{
    // These inputs feed every row, so any change invalidates the whole cache; per entry, only the
    // record and section are compared.
    if (in.roles != m_roles || in.selfUserId != m_selfUserId || in.selfPresence != m_selfPresence
        || in.localMutedUserIds != m_localMuted) {
        m_entries.clear();
        m_roles = in.roles;
        m_selfUserId = in.selfUserId;
        m_selfPresence = in.selfPresence;
        m_localMuted = in.localMutedUserIds;
    }
    const RoleRanking ranking(in.roles);
    // Only entries met in this pass survive, so users gone from the list drop out of the cache. A
    // user listed twice keeps the last entry.
    QHash<QString, Entry> used;
    QList<QJsonObject> rows;
    for (const MemberListGroup &group : in.groups) {
        for (const QJsonObject &member : group.members) {
            const QString userId = json::text(member, u"userId");
            if (userId.isEmpty())
                continue;
            const auto cached = m_entries.constFind(userId);
            // Records kept by the store compare by their shared data first: cheap when unchanged.
            if (cached != m_entries.cend() && cached->section == group.key && cached->member == member) {
                rows << cached->row;
                used.insert(userId, *cached);
                continue;
            }
            Entry entry{member, group.key, memberRow(member, userId, group.key, in, ranking)};
            rows << entry.row;
            used.insert(userId, std::move(entry));
        }
    }
    m_entries = std::move(used);
    return rows;
}

QVariant MemberRowsModel::data(const QModelIndex &index, int role) const
{
    static const QHash<int, QString> fields{{SectionRole, QStringLiteral("section")},
                                            {LabelRole, QStringLiteral("label")},
                                            {NameColorRole, QStringLiteral("color")},
                                            {AvatarUrlRole, QStringLiteral("avatarUrl")},
                                            {PresenceRole, QStringLiteral("presence")},
                                            {StatusKeyRole, QStringLiteral("statusKey")},
                                            {IsBotRole, QStringLiteral("isBot")}};
    // Roles outside this table, including those of RecordListModel, are answered by the base
    // class.
    const auto field = fields.constFind(role);
    if (field == fields.cend())
        return RecordListModel::data(index, role);
    if (!index.isValid() || index.row() >= count())
        return {};
    // NameColorRole reads the row's "color" field, while roleNames exposes it to views as
    // nameColor.
    return records().at(index.row()).value(*field).toVariant();
}

QHash<int, QByteArray> MemberRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = RecordListModel::roleNames();
    names.insert(SectionRole, "section");
    names.insert(LabelRole, "label");
    names.insert(NameColorRole, "nameColor");
    names.insert(AvatarUrlRole, "avatarUrl");
    names.insert(PresenceRole, "presence");
    names.insert(StatusKeyRole, "statusKey");
    names.insert(IsBotRole, "isBot");
    return names;
}

} // namespace mirvane
