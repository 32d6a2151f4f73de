/*
 * Takes the invite code from a message: trim, require the prefix, trim the rest. For example, "
 * mirvane-invite: ab12 " gives "ab12".
 */
#include "client/social/invite_message.h"

namespace mirvane::invites {

std::optional<QString> inviteCodeOf(const QString &content)
{
    const QString trimmed = content.trimmed();
    if (!trimmed.startsWith(inviteMessagePrefix))
        return std::nullopt;
    const QString code = trimmed.mid(inviteMessagePrefix.size()).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace mirvane::invites
