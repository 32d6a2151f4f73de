#pragma once
#include "client/api/api_types.h"

#include <QString>

// A channel's voice room. Conversation rooms use conversationApi's voice calls.
namespace mirvane::voiceApi {

// Yields the join reply: media-server address, token and the participants.
ReplyTask joinChannel(RestTransport &rest, const QString &channelId);
OutcomeTask leaveChannel(RestTransport &rest, const QString &channelId);

} // namespace mirvane::voiceApi
