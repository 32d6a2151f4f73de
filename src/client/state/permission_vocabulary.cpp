/*
 * Builds the permission catalogue and the editor groups once, on first use, from the permission
 * name constants. Each catalogue entry pairs a name with label and description translation keys
 * derived from that name, and each group pairs an id with title and body keys and its member
 * names. Both lists are function-local statics, so the references and pointers handed out stay
 * valid for the rest of the program.
 */
#include "client/state/permission_vocabulary.h"

namespace mirvane {

namespace {

// For example "ManageRoles" becomes the stem "manageRoles" and the keys
// "serverPermissions.manageRoles.label" and "serverPermissions.manageRoles.description".
PermissionInfo entry(QLatin1String name)
{
    // Keys share the name's stem with a lower-case first letter.
    QString stem = name;
    // Indexing the first character relies on a non-empty name, which every constant in the
    // catalogue is.
    stem[0] = stem[0].toLower();
    const QString prefix = QLatin1String("serverPermissions.") + stem;
    return {name, prefix + QLatin1String(".label"), prefix + QLatin1String(".description")};
}

// For example "invites" gives "serverSettings.permissions.group.invites.title" and
// "serverSettings.permissions.group.invites.body".
PermissionGroup group(const char *id, QStringList names)
{
    const QString prefix = QLatin1String("serverSettings.permissions.group.") + QLatin1String(id);
    return {QLatin1String(id), prefix + QLatin1String(".title"), prefix + QLatin1String(".body"), std::move(names)};
}

} // namespace

const QList<PermissionInfo> &permissionCatalogue()
{
    using namespace permission;
    // The 25 entries follow the order editors list them, which differs from the grouping below.
    static const QList<PermissionInfo> catalogue{
        entry(Administrator),  entry(ManageServerSettings), entry(CreateInvites),      entry(ManageInvites),
        entry(CreateChannels), entry(EditChannels),         entry(DeleteChannels),     entry(ManageChannelOrder),
        entry(ManageRoles),    entry(KickMembers),          entry(MuteMembers),        entry(MoveMembers),
        entry(ManageMessages), entry(AddReactions),         entry(ManageReactions),    entry(ManageCustomEmoji),
        entry(UseExternalEmoji), entry(BanMembers),         entry(TimeoutMembers),     entry(ViewChannel),
        entry(SendMessages),   entry(ReadMessageHistory),   entry(Connect),            entry(Speak),
        entry(Stream),
    };
    return catalogue;
}

// A linear search over the 25 entries; the returned pointer points into the static catalogue.
const PermissionInfo *findPermission(const QString &name)
{
    for (const PermissionInfo &info : permissionCatalogue()) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

const QList<PermissionGroup> &permissionGroups()
{
    using namespace permission;
    // Group order and member order here are the order the editors show them.
    static const QList<PermissionGroup> groups{
        group("server", {Administrator, ManageServerSettings, CreateChannels, EditChannels, DeleteChannels,
                         ManageChannelOrder, ManageRoles}),
        group("invites", {CreateInvites, ManageInvites}),
        group("moderation", {KickMembers, MuteMembers, BanMembers, TimeoutMembers, ManageMessages, MoveMembers}),
        group("reactions", {AddReactions, ManageReactions, ManageCustomEmoji, UseExternalEmoji}),
        group("channel", {ViewChannel, SendMessages, ReadMessageHistory, Connect, Speak, Stream}),
    };
    return groups;
}

} // namespace mirvane
