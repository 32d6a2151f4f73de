/*
 * Works out which member-menu items to offer. Moderation items come from the role-hierarchy checks
 * and only apply when the target has a member record. Audio, message, block and invite depend only
 * on whether the target is another identifiable user reachable from this menu.
 */
#include "client/members/member_menu_flags.h"

#include "client/state/role_hierarchy.h"

namespace mirvane {

QVariantMap MemberMenuFlags::toMap() const
{
    return {{QStringLiteral("manageRoles"), manageRoles}, {QStringLiteral("kick"), kick},
            {QStringLiteral("mute"), mute},               {QStringLiteral("timeout"), timeout},
            {QStringLiteral("ban"), ban},                 {QStringLiteral("localAudio"), localAudio},
            {QStringLiteral("message"), message},         {QStringLiteral("block"), block},
            {QStringLiteral("invite"), invite}};
}

MemberMenuFlags memberMenuFlags(const MemberMenuSubject &s)
{
    MemberMenuFlags flags;
    // An empty selfUserId never counts as self, even when targetUserId is empty too.
    const bool self = !s.selfUserId.isEmpty() && s.targetUserId == s.selfUserId;
    const bool member = !s.target.isEmpty();
    if (member) {
        // Role management needs both some role the actor may assign and permission over this
        // particular target.
        flags.manageRoles = !assignableRoles(s.server, s.selfUserId, s.actor, s.roles).isEmpty()
                            && canManageMemberRoles(s.server, s.selfUserId, s.actor, s.target, s.roles);
        flags.kick = canKickMember(s.server, s.selfUserId, s.actor, s.target, s.roles);
        flags.mute = canMuteMember(s.server, s.selfUserId, s.actor, s.target, s.roles);
        flags.timeout = canTimeoutMember(s.server, s.selfUserId, s.actor, s.target, s.roles);
        flags.ban = canBanMember(s.server, s.selfUserId, s.actor, s.target, s.roles);
    }
    // Non-members are reachable only from the author menu; bots get local audio but no message,
    // block or invite.
    const bool reachable = !self && !s.targetUserId.isEmpty() && (member || s.authorMenu);
    flags.localAudio = reachable;
    flags.message = reachable && !s.targetIsBot;
    flags.block = flags.message;
    flags.invite = flags.message && s.inviteTargetCount > 0;
    return flags;
}

} // namespace mirvane
