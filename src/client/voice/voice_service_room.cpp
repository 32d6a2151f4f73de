// Room events, participants and remote audio.
#include "client/voice/voice_service.h"

#include "client/api/json_read.h"
#include "client/state/settings_store.h"
#include "client/state/voice_store.h"
#include "client/voice/voice_session_rules.h"

namespace mirvane {

// Connects every room signal this service handles. Each handler first checks that `room` is still
// the one held in m_room, so events from a replaced or dropped room never reach the store, the
// audio outputs or the sounds.
void VoiceService::subscribe(MediaRoom *room)
{
    // Events of a room that is no longer the session's are ignored.
    const auto current = [this, room] { return room == m_room.get(); };
    connect(room, &MediaRoom::participantConnected, this, [this, current](const QString &identity) {
        if (current())
            onParticipantConnected(identity);
    });
    connect(room, &MediaRoom::participantDisconnected, this, [this, current](const QString &identity) {
        if (current())
            onParticipantDisconnected(identity);
    });
    connect(room, &MediaRoom::activeSpeakersChanged, this, [this, current](const QStringList &identities) {
        if (current())
            onActiveSpeakersChanged(identities);
    });
    // Only a microphone audio track's mute or unmute refreshes that participant's isMuted and
    // isSpeaking flags; video and screen-share tracks are ignored here.
    const auto refreshOnMicrophone = [this, current](const QString &identity, TrackSource source, bool isAudio) {
        if (current() && isAudio && source == TrackSource::Microphone)
            refreshFlags(identity);
    };
    connect(room, &MediaRoom::trackMuted, this, refreshOnMicrophone);
    connect(room, &MediaRoom::trackUnmuted, this, refreshOnMicrophone);
    connect(room, &MediaRoom::isSpeakingChanged, this, [this, current](const QString &identity) {
        if (current())
            refreshFlags(identity);
    });
    // A subscribed audio track starts playing; an unsubscribed one stops.
    const auto routeAudio = [this, current](bool attach) {
        // Builds one handler per direction: attach true starts playback and false stops it.
        // Microphone audio is recorded in m_microphoneOutputs and screen-share audio in
        // m_screenShareOutputs, while video and other sources are ignored.
        return [this, current, attach](const QString &identity, TrackSource source, bool isAudio) {
            if (!current() || !isAudio)
                return;
            const bool microphone = source == TrackSource::Microphone;
            if (!microphone && source != TrackSource::ScreenShareAudio)
                return;
            attach ? attachAudio(identity, source, microphone ? m_microphoneOutputs : m_screenShareOutputs)
                   : detachAudio(identity, source, microphone ? m_microphoneOutputs : m_screenShareOutputs);
        };
    };
    connect(room, &MediaRoom::trackSubscribed, this, routeAudio(true));
    connect(room, &MediaRoom::trackUnsubscribed, this, routeAudio(false));
    connect(room, &MediaRoom::connectionQualityChanged, this,
            [this, current, room](const QString &identity, const QString &quality) {
                // Only the local participant's quality reaches the store; reports about remote
                // participants are dropped.
                if (current() && identity == room->localParticipant().identity)
                    m.voice.setConnectionQuality(voicerules::connectionQuality(quality));
            });
    // Any change to a share's tracks (the platform ending a capture included) rebuilds
    // the share entries.
    const auto refreshOnShare = [this, current](TrackSource source) {
        if (current() && (source == TrackSource::ScreenShare || source == TrackSource::ScreenShareAudio))
            refreshScreenShares();
    };
    // Remote signals carry an identity, and subscriptions also carry an audio flag, which the
    // share entries don't need. These adapters drop those arguments so one refresh serves both
    // local and remote signals.
    const auto remoteShareChange = [refreshOnShare](const QString &, TrackSource source) { refreshOnShare(source); };
    const auto remoteShareMedia = [refreshOnShare](const QString &, TrackSource source, bool) { refreshOnShare(source); };
    connect(room, &MediaRoom::localTrackPublished, this, refreshOnShare);
    connect(room, &MediaRoom::localTrackUnpublished, this, refreshOnShare);
    connect(room, &MediaRoom::trackPublished, this, remoteShareChange);
    connect(room, &MediaRoom::trackUnpublished, this, remoteShareChange);
    // trackSubscribed and trackUnsubscribed are also connected to routeAudio above, so each event
    // runs both handlers: one for playback and one for the share entries.
    connect(room, &MediaRoom::trackSubscribed, this, remoteShareMedia);
    connect(room, &MediaRoom::trackUnsubscribed, this, remoteShareMedia);
    connect(room, &MediaRoom::disconnected, this, [this, current] {
        if (current())
            onDisconnected();
    });
}

void VoiceService::addRoomParticipant(const RoomParticipant &participant)
{
    QJsonValue ownAvatar(QJsonValue::Null);
    // When m.signedInUser is unset or yields nothing, ownAvatar stays null; participantFromRoom
    // only uses it when the store knows no avatar for this identity.
    if (const auto user = m.signedInUser ? m.signedInUser() : std::nullopt)
        ownAvatar = user->value(u"avatarUrl");
    m.voice.addParticipant(voicerules::participantFromRoom(participant, m.voice, ownUserId(), ownAvatar));
}

void VoiceService::refreshFlags(const QString &identity)
{
    if (!m_room)
        return;
    const RoomParticipant local = m_room->localParticipant();
    // The local participant is not among the remote ones, so it is matched by identity first.
    if (identity == local.identity) {
        m.voice.updateParticipant(identity, voicerules::participantFlags(local));
        return;
    }
    // An identity the room no longer lists leaves the store unchanged.
    if (const auto remote = m_room->remoteParticipant(identity))
        m.voice.updateParticipant(identity, voicerules::participantFlags(*remote));
}

void VoiceService::onParticipantConnected(const QString &identity)
{
    const auto participant = m_room->remoteParticipant(identity);
    // A participant the room doesn't list is skipped entirely, including the join sound.
    if (!participant)
        return;
    addRoomParticipant(*participant);
    // If the participant has no track of a source yet, attachAudio does nothing, and the later
    // trackSubscribed signal attaches it.
    attachMicrophoneAudio(identity);
    attachScreenShareAudio(identity);
    refreshScreenShares();
    m.media.play(VoiceMedia::Sound::Join);
}

void VoiceService::onParticipantDisconnected(const QString &identity)
{
    detachMicrophoneAudio(identity);
    detachScreenShareAudio(identity);
    m.voice.removeParticipant(identity);
    // The room may still list whoever is leaving while it says so.
    refreshScreenSharesWithout(identity);
    m.media.play(VoiceMedia::Sound::Leave);
}

void VoiceService::onActiveSpeakersChanged(const QStringList &identities)
{
    // The loop walks a copy because updateParticipant replaces the store's list. Only changed
    // entries are patched: with speakers ["a"], a participant "b" marked speaking is set to false
    // and "a" to true.
    RecordList updated = m.voice.participants();
    for (const QJsonObject &entry : updated) {
        const QString userId = json::text(entry, u"userId");
        const bool speaking = identities.contains(userId);
        if (json::boolean(entry, u"isSpeaking") != speaking)
            m.voice.updateParticipant(userId, QJsonObject{{QStringLiteral("isSpeaking"), speaking}});
    }
}

// The server or the network ended the session: no leave call, and the resume record stays.
void VoiceService::onDisconnected()
{
    // Coroutines that captured the old attempt before an await can then tell that the session
    // changed and return without touching state.
    ++m_attempt;
    stopSpeakingMonitor();
    detachAllAudio();
    releaseMicrophone(nullptr);
    m.media.stopNoiseSuppression();
    resetMicrophoneState();
    m.voice.resetConnection();
    // dropRoom comes last, because detachAllAudio above needs m_room to stop playback and would
    // otherwise only clear the output sets.
    dropRoom();
}

void VoiceService::applyVolume(const QString &identity)
{
    // m_room is used without a check, so callers must hold a room. Both sources get the same
    // volume; for example, a member volume of 60 gives 0.6.
    const double volume = voicerules::remoteVolume(m.settings, sessionServerId(), identity);
    m_room->setVolume(identity, TrackSource::Microphone, volume);
    m_room->setVolume(identity, TrackSource::ScreenShareAudio, volume);
}

// Plays the participant's audio of one source, at their volume, unless deafened.
void VoiceService::attachAudio(const QString &identity, TrackSource source, QSet<QString> &outputs)
{
    // While deafened, nothing plays and the identity is not added to outputs.
    if (!m_room || m.voice.isDeafened())
        return;
    const auto participant = m_room->remoteParticipant(identity);
    if (!participant || participant->audioTracks(source).isEmpty())
        return;
    m_room->attachAudio(identity, source);
    applyVolume(identity);
    // outputs records whose audio of this source is playing; detachAllAudio reads it.
    outputs.insert(identity);
}

void VoiceService::detachAudio(const QString &identity, TrackSource source, QSet<QString> &outputs)
{
    // The identity leaves outputs even without a room, so the sets never keep entries from a
    // dropped room.
    if (m_room)
        m_room->detachAudio(identity, source);
    outputs.remove(identity);
}

void VoiceService::attachMicrophoneAudio(const QString &identity)
{
    attachAudio(identity, TrackSource::Microphone, m_microphoneOutputs);
}

void VoiceService::attachScreenShareAudio(const QString &identity)
{
    attachAudio(identity, TrackSource::ScreenShareAudio, m_screenShareOutputs);
}

void VoiceService::detachMicrophoneAudio(const QString &identity)
{
    detachAudio(identity, TrackSource::Microphone, m_microphoneOutputs);
}

void VoiceService::detachScreenShareAudio(const QString &identity)
{
    detachAudio(identity, TrackSource::ScreenShareAudio, m_screenShareOutputs);
}

void VoiceService::detachAllAudio()
{
    if (m_room) {
        // This is the union of every recorded output and every remote participant the room lists.
        // Each identity is detached from both sources, whichever set it came from.
        QSet<QString> everyone = m_microphoneOutputs + m_screenShareOutputs;
        for (const RoomParticipant &participant : m_room->remoteParticipants())
            everyone.insert(participant.identity);
        for (const QString &identity : everyone) {
            m_room->detachAudio(identity, TrackSource::Microphone);
            m_room->detachAudio(identity, TrackSource::ScreenShareAudio);
        }
    }
    m_microphoneOutputs.clear();
    m_screenShareOutputs.clear();
}

void VoiceService::reapplyVolumes()
{
    if (!m_room)
        return;
    // This covers every remote participant, whether or not their audio is attached.
    for (const RoomParticipant &participant : m_room->remoteParticipants())
        applyVolume(participant.identity);
}

} // namespace mirvane
