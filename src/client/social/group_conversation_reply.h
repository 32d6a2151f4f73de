#pragma once
#include <QString>
#include <optional>

namespace mirvane {

struct ApiReply;
class ConversationStore;
class VoiceActions;

// Creating a group and adding people to a conversation ask the same way and are answered
// the same way: the group name is optional, and the answer is the conversation's summary.
namespace groupConversations {

// The name the request carries: the typed one trimmed, or none when it is blank.
std::optional<QString> nameToSend(const QString &typed);
// Takes in the summary a create or add answered with: stored, and its voice participants
// asked for. The conversation's id, or none when the call failed or the answer names no
// conversation (the caller shows the failure).
std::optional<QString> adoptSummary(const ApiReply &reply, ConversationStore &conversations, VoiceActions &voiceActions);

} // namespace groupConversations
} // namespace mirvane
