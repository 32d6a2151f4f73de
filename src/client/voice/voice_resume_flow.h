#pragma once
#include "client/voice/voice_resume.h"

#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

// What resuming a voice session after a reload acts on.
struct VoiceResumeSteps {
    std::function<std::optional<VoiceResume>()> read;
    std::function<bool(const QString &conversationId)> hasConversation;
    // Clears the viewed share, shows the social home with the conversation selected and
    // joins its voice room.
    std::function<QCoro::Task<void>(QString conversationId)> openConversationVoice;
    std::function<bool(const QString &serverId)> hasServer;
    std::function<QCoro::Task<void>(QString serverId)> openServer;
    // Called after openServer: the server holds a voice channel with this id.
    std::function<bool(const QString &serverId, const QString &channelId)> hasVoiceChannel;
    // Selects the channel, which joins it.
    std::function<QCoro::Task<void>(QString channelId)> selectChannel;
};

// Rejoins the voice session recorded before a reload; true when it did.
QCoro::Task<bool> resumeVoiceSession(VoiceResumeSteps steps);

} // namespace mirvane
