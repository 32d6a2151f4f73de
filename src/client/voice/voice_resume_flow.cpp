/*
 * Replays a recorded session through the injected steps. A conversation is rejoined only if it
 * still exists. A channel needs its server to exist, that server opened, and then the channel
 * found in it before being selected. Any missing piece gives false.
 */
#include "client/voice/voice_resume_flow.h"

namespace mirvane {

QCoro::Task<bool> resumeVoiceSession(VoiceResumeSteps steps)
{
    const std::optional<VoiceResume> resume = steps.read();
    if (!resume)
        co_return false;
    if (resume->scope == QLatin1String("conversation")) {
        if (!steps.hasConversation(resume->roomId))
            co_return false;
        co_await steps.openConversationVoice(resume->roomId);
        co_return true;
    }
    if (!resume->serverId || !steps.hasServer(*resume->serverId))
        co_return false;
    co_await steps.openServer(*resume->serverId);
    if (!steps.hasVoiceChannel(*resume->serverId, resume->roomId))
        co_return false;
    co_await steps.selectChannel(resume->roomId);
    co_return true;
}

} // namespace mirvane
