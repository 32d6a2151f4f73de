/*
 * Builds lookup tables that map user ids and role ids to a label and colour for displaying
 * mentions.
 */
#include "client/chat/mention_directory.h"

#include "client/api/json_read.h"
#include "client/i18n/translate.h"
#include "client/state/permission_rules.h"
#include "client/state/role_hierarchy.h"

namespace mirvane::mentions {

MentionDirectory buildDirectory(const QList<QJsonObject> &members, const QList<QJsonObject> &roles)
{
    MentionDirectory directory;
    // The fallbacks are translated here, so the directory keeps the language it was built in.
    directory.userFallback = i18n::translate(QStringLiteral("mentions.labelFallback"));
    directory.roleFallback = i18n::translate(QStringLiteral("mentions.roleFallback"));
    const RoleRanking ranking(roles);
    directory.users.reserve(members.size());
    for (const QJsonObject &member : members) {
        const QString userId = json::text(member, u"userId");
        // Members or roles with an empty id are skipped; a repeated id keeps the last entry,
        // because QHash::insert replaces the earlier one.
        if (!userId.isEmpty())
            directory.users.insert(userId, {memberLabel(member), ranking.memberColor(member).value_or(QString())});
    }
    for (const QJsonObject &role : roles) {
        const QString id = json::text(role, u"id");
        if (!id.isEmpty())
            directory.roles.insert(id, {json::text(role, u"name"), json::text(role, u"colorHex")});
    }
    return directory;
}

} // namespace mirvane::mentions
