/*
 * Evaluates rules read off single records: unread counts, whether an invite is usable, member
 * timeouts, and the time conversations are ordered by.
 */
#include "client/api/record_rules.h"

#include "client/api/json_read.h"

#include <algorithm>

namespace mirvane {

int readStateUnreadCount(const QJsonObject &readState)
{
    return std::max(0, json::integer(readState, u"unreadCount"));
}

bool isInviteUsable(const QJsonObject &invite, const QDateTime &now)
{
    const QJsonValue expiresAt = invite.value(u"expiresAt");
    if (!expiresAt.isNull() && !expiresAt.isUndefined()) {
        // An expiry we cannot read is not known to lie in the future.
        const QDateTime expiry = json::time(expiresAt);
        if (!expiry.isValid() || expiry <= now)
            return false;
    }
    // maxUses 5 with useCount 5 is unusable, and a maxUses of 0 makes the invite never usable.
    if (const std::optional<double> maxUses = json::optionalNumber(invite.value(u"maxUses")))
        return json::number(invite, u"useCount") < *maxUses;
    return true;
}

bool isMemberTimedOut(const QJsonObject &member, const QDateTime &now)
{
    const QDateTime until = json::time(member, u"timedOutUntil");
    // The comparison is strict, so a timeout ending exactly now no longer applies.
    return until.isValid() && until > now;
}

QDateTime conversationActivityTime(const QJsonObject &conversation)
{
    const QDateTime last = json::time(conversation, u"lastMessageAt");
    // A missing or unreadable lastMessageAt falls back to updatedAt.
    return last.isValid() ? last : json::time(conversation, u"updatedAt");
}

} // namespace mirvane
