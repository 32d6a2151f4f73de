#pragma once
#include <QString>
#include <optional>

// Server invites arrive in direct conversations as messages "mirvane-invite:<code>".
namespace mirvane::invites {

inline constexpr QStringView inviteMessagePrefix = u"mirvane-invite:";

// The invite code of a message content: the content, trimmed, starts with the prefix
// and the trimmed rest is not empty. Anything else is an ordinary message.
std::optional<QString> inviteCodeOf(const QString &content);
inline bool isInviteMessage(const QString &content) { return inviteCodeOf(content).has_value(); }

} // namespace mirvane::invites
