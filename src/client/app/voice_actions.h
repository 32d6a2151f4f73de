#pragma once
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace mirvane {

// The voice service operations that hub events call. The voice service implements
// them; until it exists the composition root hands over one that does nothing.
class VoiceActions {
public:
    virtual ~VoiceActions() = default;

    // Leaves whatever voice session is active.
    virtual QCoro::Task<void> leaveVoiceChannel() = 0;
    // Joins a voice channel. The join shows its own failures; false means the join
    // could not be carried out at all, which the caller reports.
    virtual QCoro::Task<bool> joinVoiceChannel(QString channelId) = 0;
    // The user's own server mute changed in `serverId`.
    virtual QCoro::Task<void> syncServerVoiceMuteState(QString serverId, bool isMuted) = 0;
    // Reloads who is in a conversation's voice room.
    virtual QCoro::Task<void> refreshConversationVoiceParticipants(QString conversationId) = 0;
    // Loads who is in the voice room of each listed conversation, in parallel, and
    // stores them all at once (an empty list where a load failed).
    virtual QCoro::Task<void> loadConversationVoiceParticipants(QStringList conversationIds) = 0;
};

} // namespace mirvane
