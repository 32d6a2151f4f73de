/*
 * Joins and leaves a channel's voice room: joining yields the reply body through call, while
 * leaving uses callDiscarding and yields only an outcome with no body.
 */
#include "client/api/voice_api.h"

#include "client/api/api_call.h"

namespace mirvane::voiceApi {

using namespace apicall;

ReplyTask joinChannel(RestTransport &rest, const QString &channelId)
{
    return call(rest, "POST", path(u"/channels/{channelId}/voice/join", {channelId}));
}

OutcomeTask leaveChannel(RestTransport &rest, const QString &channelId)
{
    return callDiscarding(rest, "POST", path(u"/channels/{channelId}/voice/leave", {channelId}));
}

} // namespace mirvane::voiceApi
