#include "client/members/member_rows.h"

#include "client/api/json_read.h"
#include "client/state/permission_rules.h"
#include "client/state/role_hierarchy.h"

namespace mirvane {

QString presenceLabelKey(const QString &status)
{
    if (status == u"online" || status == u"idle" || status == u"dnd")
        return QStringLiteral("presence.") + status;
    return QStringLiteral("presence.offline");
}

QList<QJsonObject> buildMemberRows(const MemberRowInputs &in)
{
    const RoleRanking ranking(in.roles);
    QList<QJsonObject> rows;
    for (const MemberListGroup &group : in.groups) {
        for (const QJsonObject &member : group.members) {
            const QString userId = json::text(member, u"userId");
            if (userId.isEmpty())
                continue;
            QString presence = json::text(member, u"status");
            if (userId == in.selfUserId)
                presence = in.selfPresence;
            if (presence != u"online" && presence != u"idle" && presence != u"dnd")
                presence = QStringLiteral("offline");
            const QString label = memberLabel(member);
            QString statusKey = presenceLabelKey(presence);
            if (json::boolean(member, u"isMuted"))
                statusKey = QStringLiteral("members.status.serverMuted");
            else if (in.localMutedUserIds.contains(userId))
                statusKey = QStringLiteral("members.status.localMuted");
            rows << QJsonObject{{QStringLiteral("userId"), userId},
                                {QStringLiteral("section"), group.key},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("username"), json::text(member, u"username")},
                                {QStringLiteral("color"), ranking.memberColor(member).value_or(QString())},
                                {QStringLiteral("avatarUrl"), json::text(member, u"avatarUrl")},
                                {QStringLiteral("initial"), label.left(1).toUpper()},
                                {QStringLiteral("presence"), presence},
                                {QStringLiteral("statusKey"), statusKey},
                                {QStringLiteral("isBot"), json::boolean(member, u"isBot")}};
        }
    }
    return rows;
}

QVariant MemberRowsModel::data(const QModelIndex &index, int role) const
{
    if (role == SectionRole) {
        if (!index.isValid() || index.row() >= count())
            return {};
        return records().at(index.row()).value(QStringLiteral("section")).toString();
    }
    return RecordListModel::data(index, role);
}

QHash<int, QByteArray> MemberRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = RecordListModel::roleNames();
    names.insert(SectionRole, "section");
    return names;
}

} // namespace mirvane
