/*
 * Answers permission checks from the permission lists the service supplies with each server and
 * channel record. The server owner passes every check outright; otherwise the relevant list must
 * hold the requested name or Administrator. An empty server or channel record fails every check
 * before ownership is looked at.
 */
#include "client/state/permission_rules.h"

#include "client/state/permission_vocabulary.h"
#include "client/state/rule_record_reads.h"

namespace mirvane {

namespace {

bool listGrants(const QStringList &granted, const QString &name)
{
    // Administrator in the list grants any name, including ones the client does not know.
    return granted.contains(permission::Administrator) || granted.contains(name);
}

} // namespace

QString memberLabel(const QJsonObject &member)
{
    const QString nickname = rules::text(member, u"nickname");
    // A member without a nickname shows its display name; with neither the label is empty.
    return nickname.isEmpty() ? rules::text(member, u"displayName") : nickname;
}

bool isServerOwner(const QJsonObject &server, const QString &userId)
{
    return !userId.isEmpty() && rules::text(server, u"ownerId") == userId;
}

bool hasServerPermission(const QJsonObject &server, const QString &name, const QString &userId)
{
    // The empty record is checked first, so an owner id cannot pass on a missing server.
    if (server.isEmpty())
        return false;
    if (isServerOwner(server, userId))
        return true;
    return listGrants(rules::texts(server, u"currentUserPermissions"), name);
}

bool hasChannelPermission(const QJsonObject &server, const QJsonObject &channel, const QString &name,
                          const QString &userId)
{
    // Both records must be present; the owner check then needs only the server.
    if (server.isEmpty() || channel.isEmpty())
        return false;
    if (isServerOwner(server, userId))
        return true;
    // The channel's list is used as it stands, with no fallback to the server's list.
    return listGrants(rules::texts(channel, u"effectivePermissions"), name);
}

} // namespace mirvane
