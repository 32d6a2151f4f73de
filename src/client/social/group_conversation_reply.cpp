/*
 * Shares the request and answer handling of group creation and member adding. A typed name is
 * trimmed, or left out when blank. An answered conversation summary is stored before its voice
 * participants are refreshed.
 */
#include "client/social/group_conversation_reply.h"

#include "client/api/json_read.h"
#include "client/api/rest_transport.h"
#include "client/app/voice_actions.h"
#include "client/state/conversation_store.h"

namespace mirvane::groupConversations {

std::optional<QString> nameToSend(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> adoptSummary(const ApiReply &reply, ConversationStore &conversations, VoiceActions &voiceActions)
{
    const QJsonObject summary = reply.body.toObject();
    const std::optional<QString> id = json::nonBlankText(summary, u"id");
    // Both a successful reply and a non-blank id are required; otherwise nothing is stored.
    if (!reply.ok() || !id)
        return std::nullopt;
    conversations.upsertConversationSummary(summary);
    voiceActions.refreshConversationVoiceParticipants(*id);
    return id;
}

} // namespace mirvane::groupConversations
