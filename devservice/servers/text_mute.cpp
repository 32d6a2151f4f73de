/*
 * Sets or clears a member's text mute, then tells the muted member directly and the whole server
 * group.
 */
#include "servers/text_mute.h"

#include "core/events.h"
#include "core/service.h"
#include "servers/server_access.h"

namespace mirvane::devservice {

// Returns false, with no write and no event, when no member row exists. Setting the value a member
// already has still writes and notifies.
bool setMemberTextMute(Service &service, const QString &serverId, const QString &userId, bool muted)
{
    QJsonObject member = service.state().table("members").get(memberKey(serverId, userId));
    if (member.isEmpty())
        return false;
    member.insert("isTextMuted", muted);
    service.state().table("members").put(member);
    service.events().toUsers({userId}, QStringLiteral("ServerTextMuteStateChanged"),
                             QJsonObject{{"serverId", serverId}, {"isTextMuted", muted}});
    announceServerChange(service, serverId, QStringLiteral("ServerMembersChanged"));
    return true;
}

} // namespace mirvane::devservice
