/*
 * Decides which server settings tabs a user sees from their permissions on the server. The tabs
 * keep the fixed order of all(). first() chooses the tab the dialog opens on.
 */
#include "client/admin/settings_tabs.h"

#include "client/state/permission_rules.h"

namespace mirvane::settingsTabs {

namespace {

// True when the user holds at least one of the named permissions. An empty list gives false.
bool mayAny(const QJsonObject &server, const QString &userId, const QStringList &names)
{
    for (const QString &name : names)
        if (hasServerPermission(server, name, userId))
            return true;
    return false;
}

bool maySee(const QJsonObject &server, const QString &userId, const QString &tab)
{
    if (tab == u"general")
        return mayAny(server, userId, {QStringLiteral("ManageServerSettings")});
    if (tab == u"permissions")
        return mayAny(server, userId, {QStringLiteral("EditChannels")});
    if (tab == u"roles")
        return mayAny(server, userId, {QStringLiteral("ManageRoles")});
    if (tab == u"emojis")
        return mayAny(server, userId, {QStringLiteral("ManageCustomEmoji")});
    // Moderation and bans test the same permission set, so they are always shown or hidden
    // together. An unknown tab name is never shown.
    if (tab == u"moderation" || tab == u"bans")
        return mayAny(server, userId,
                      {QStringLiteral("ManageRoles"), QStringLiteral("KickMembers"), QStringLiteral("MuteMembers"),
                       QStringLiteral("BanMembers"), QStringLiteral("TimeoutMembers")});
    if (tab == u"invites")
        return mayAny(server, userId, {QStringLiteral("CreateInvites"), QStringLiteral("ManageInvites")});
    return false;
}

} // namespace

QStringList all()
{
    return {QStringLiteral("general"), QStringLiteral("permissions"), QStringLiteral("roles"), QStringLiteral("emojis"),
            QStringLiteral("moderation"), QStringLiteral("bans"), QStringLiteral("invites")};
}

QStringList visible(const QJsonObject &server, const QString &userId)
{
    QStringList tabs;
    for (const QString &tab : all())
        if (maySee(server, userId, tab))
            tabs << tab;
    return tabs;
}

QString first(const QJsonObject &server, const QString &userId)
{
    // Bans is skipped so the dialog never opens on it. With no tab visible, general is returned
    // even though the user cannot see it.
    for (const QString &tab : visible(server, userId))
        if (tab != u"bans")
            return tab;
    return QStringLiteral("general");
}

} // namespace mirvane::settingsTabs
