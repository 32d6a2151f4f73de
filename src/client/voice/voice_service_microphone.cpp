// The microphone: capture, the published track with or without noise suppression, its
// rebuild when the setting changes, and the on/off state kept in line with mute,
// deafen, server mute and push-to-talk. The rebuild and the on/off sync are serialised
// loops: requests during a pass cause exactly one more pass.
#include "client/voice/voice_service.h"

#include "client/api/json_read.h"
#include "client/state/settings_store.h"
#include "client/state/voice_store.h"
#include "client/voice/speaking_monitor.h"

#include <QCoroSignal>
#include <QDebug>

namespace mirvane {

namespace {
// A track already ended is skipped, so one track held by two fields can be passed twice and is
// stopped once.
void stopTrack(const LocalAudioTrackPtr &track)
{
    if (track && !track->ended())
        track->stop();
}
} // namespace

// Deafen, manual mute or a server mute close the microphone; otherwise push-to-talk opens it only
// while the key is held, and other modes keep it open. Example: push-to-talk, not muted, key up
// gives false; voice activation gives true.
bool VoiceService::wantedMicrophoneEnabled() const
{
    if (m.voice.isDeafened() || m_manualMute || sessionServerMuted())
        return false;
    if (m.settings.voiceActivationMode() == QLatin1String("push-to-talk"))
        return m_pushToTalkPressed;
    return true;
}

// Opens the capture track, publishes it, brings the pipeline and on/off state in line, then starts
// speaking detection. After each wait the room must still be the owned one; a track that arrives
// too late is stopped so the device is freed.
QCoro::Task<QString> VoiceService::startMicrophone(MediaRoom *room)
{
    QPointer<VoiceService> self(this);
    QString error;
    LocalAudioTrackPtr track = co_await m.media.createMicrophoneTrack(m.settings.micDeviceId(), &error);
    if (!self || room != m_room.get()) {
        stopTrack(track);
        co_return QStringLiteral("the session ended");
    }
    if (!track)
        co_return error.isEmpty() ? QStringLiteral("the microphone could not be opened") : error;
    // publishOrRebuild reads the raw track from this field, so it must be set before publishing.
    m_localTrack = track;
    if (QString published = co_await publishOrRebuild(room); !published.isEmpty())
        co_return published;
    if (!self || room != m_room.get())
        co_return QStringLiteral("the session ended");
    // Runs a further rebuild only if a request was left pending or the setting changed while
    // publishing; otherwise it returns at once.
    if (QString refreshed = co_await refreshMicrophonePipeline(); !refreshed.isEmpty())
        co_return refreshed;
    if (!self || room != m_room.get())
        co_return QStringLiteral("the session ended");
    // Mute and push-to-talk are applied only now that a publication exists.
    co_await syncMicrophoneEnabled();
    if (!self || room != m_room.get())
        co_return QStringLiteral("the session ended");
    refreshFlags(room->localParticipant().identity);
    startSpeakingMonitor();
    co_return QString();
}

// Without a raw track or with a room that is no longer owned, nothing is published; the request is
// only marked pending for the next refresh.
QCoro::Task<QString> VoiceService::publishOrRebuild(MediaRoom *room)
{
    if (!m_localTrack || room != m_room.get()) {
        m_pendingPipelineRefresh = true;
        co_return QString();
    }
    QPointer<VoiceService> self(this);
    // Everything the rollback needs is copied before the first wait, since other flows may change
    // these fields meanwhile.
    const bool setting = m.settings.noiseSuppressionEnabled();
    const LocalAudioTrackPtr raw = m_localTrack;
    const LocalAudioTrackPtr previousPublished = m_publishedTrack;
    const LocalAudioTrackPtr previousProcessed = m_processedTrack;
    const std::optional<bool> previousSetting = m_publishedNoiseSuppression;
    const bool wasPublished = m_published;
    const bool muted = m.voice.isMuted();

    LocalAudioTrackPtr processed;
    LocalAudioTrackPtr toPublish = raw;
    // If suppression fails or hands back the raw track itself, the raw track is published and no
    // processed track is kept.
    if (setting) {
        LocalAudioTrackPtr chained = m.media.startNoiseSuppression(raw);
        if (chained && chained != raw)
            processed = toPublish = chained;
    }

    QString error;
    if (wasPublished)
        error = co_await room->replaceMicrophone(toPublish);
    else
        error = co_await room->publishMicrophone(toPublish);
    if (!self)
        co_return QStringLiteral("the session ended");
    // A success that lands after the room was replaced is turned into a failure, so the rollback
    // below runs.
    if (error.isEmpty() && room != m_room.get())
        error = QStringLiteral("the session ended");
    if (error.isEmpty()) {
        m_published = true;
        m_publishedTrack = toPublish;
        m_processedTrack = processed;
        m_publishedNoiseSuppression = setting;
        // A fresh publication may be live; when the store was muted or the rules want it off, it
        // is switched off at once.
        if (muted || !wantedMicrophoneEnabled()) {
            error = co_await room->setMicrophoneEnabled(false);
            if (!self)
                co_return QStringLiteral("the session ended");
            // The store follows: the microphone is off (push-to-talk with the key up
            // would otherwise show an open microphone).
            if (error.isEmpty()) {
                // Recording the off state lets applyWantedMicrophone skip a repeat switch to off
                // on the next sync.
                m_appliedMicrophoneEnabled = false;
                if (room == m_room.get())
                    m.voice.setMuted(true);
            }
        }
    }
    if (error.isEmpty()) {
        // The old chain is stopped only when nothing now in use is that track; for example,
        // turning suppression off stops it while raw keeps running. With no processed track the
        // suppression chain is shut down.
        if (previousProcessed && previousProcessed != processed && previousProcessed != raw
            && previousProcessed != m_publishedTrack)
            previousProcessed->stop();
        if (!m_processedTrack)
            m.media.stopNoiseSuppression();
        co_return QString();
    }

    // Put back what was there as far as possible, then report the failure.
    m_publishedTrack = previousPublished;
    m_processedTrack = previousProcessed;
    m_publishedNoiseSuppression = previousSetting;
    m_published = wasPublished;
    // The new chain is stopped only when it is not a track the restored state still uses.
    if (processed && processed != previousProcessed && processed != raw && processed != previousPublished)
        processed->stop();
    // When a replace had swapped in a different track, the old one is put back and switched off
    // again if the store was muted; errors there are ignored and the first error is returned.
    if (wasPublished && previousPublished && previousPublished != toPublish && room == m_room.get()) {
        co_await room->replaceMicrophone(previousPublished);
        if (self && muted && room == m_room.get())
            co_await room->setMicrophoneEnabled(false);
    }
    co_return error;
}

QCoro::Task<QString> VoiceService::refreshMicrophonePipeline()
{
    if (!m_room)
        co_return QString();
    // Without permission to publish, a pending request is dropped.
    if (!m.voice.canPublishMicrophone()) {
        m_pendingPipelineRefresh = false;
        co_return QString();
    }
    // Before the first publication the request is only marked, so the refresh called after
    // publishing in startMicrophone picks it up.
    if (!m_localTrack || !m_published) {
        m_pendingPipelineRefresh = true;
        co_return QString();
    }
    // Example: published with suppression on, setting still on, nothing pending: no work.
    if (!m_pendingPipelineRefresh && m_publishedNoiseSuppression == m.settings.noiseSuppressionEnabled())
        co_return QString();
    // A call during a running loop asks for one more pass and then waits for the end signal,
    // returning that loop's final error.
    if (m_pipelineRefreshRunning) {
        m_pendingPipelineRefresh = true;
        const QString error = co_await qCoro(this, &VoiceService::pipelineRefreshFinished);
        co_return error;
    }
    QPointer<VoiceService> self(this);
    m_pipelineRefreshRunning = true;
    QString error;
    // Repeats while requests arrived during a pass or the setting moved again, so toggling it off
    // and on during one rebuild ends with the last value published; a failure stops the loop.
    do {
        if (!m_room)
            break;
        m_pendingPipelineRefresh = false;
        error = co_await publishOrRebuild(m_room.get());
        if (!self)
            co_return error;
    } while (error.isEmpty() && (m_pendingPipelineRefresh
                                 || m_publishedNoiseSuppression != m.settings.noiseSuppressionEnabled()));
    m_pipelineRefreshRunning = false;
    emit pipelineRefreshFinished(error);
    co_return error;
}

// Every call marks a pass pending; only the first runs the loop, later callers wait for the
// signal. Each pass reads wantedMicrophoneEnabled afresh, so the final state follows the last
// request.
QCoro::Task<void> VoiceService::syncMicrophoneEnabled()
{
    if (!m_room)
        co_return;
    m_pendingEnableSync = true;
    if (m_enableSyncRunning) {
        co_await qCoro(this, &VoiceService::enableSyncFinished);
        co_return;
    }
    QPointer<VoiceService> self(this);
    m_enableSyncRunning = true;
    while (m_pendingEnableSync) {
        m_pendingEnableSync = false;
        if (!m_room)
            break;
        co_await applyWantedMicrophone(m_room.get(), wantedMicrophoneEnabled());
        if (!self)
            co_return;
    }
    m_enableSyncRunning = false;
    emit enableSyncFinished();
}

// Without a publication the microphone counts as off and the store is muted. A switch to the state
// already applied is skipped; a failed switch leaves the applied state unchanged, so the next sync
// tries again.
QCoro::Task<void> VoiceService::applyWantedMicrophone(MediaRoom *room, bool enabled)
{
    if (!m_published) {
        m_appliedMicrophoneEnabled = false;
        m.voice.setMuted(true);
        markLocal(true, false);
        co_return;
    }
    if (m_appliedMicrophoneEnabled == enabled)
        co_return;
    QPointer<VoiceService> self(this);
    const QString error = co_await room->setMicrophoneEnabled(enabled);
    if (!self || room != m_room.get())
        co_return;
    if (!error.isEmpty()) {
        qWarning().noquote() << "[voice] microphone switch failed:" << error;
        co_return;
    }
    m_appliedMicrophoneEnabled = enabled;
    m.voice.setMuted(!enabled);
    markLocal(!enabled, enabled ? std::nullopt : std::optional<bool>(false));
}

// Fields are cleared before anything is unpublished or stopped. The processed track is stopped
// separately only when it is neither the published nor the raw track.
void VoiceService::releaseMicrophone(MediaRoom *room)
{
    const LocalAudioTrackPtr published = m_publishedTrack;
    const LocalAudioTrackPtr local = m_localTrack;
    const LocalAudioTrackPtr processed = m_processedTrack;
    const bool wasPublished = m_published;
    m_publishedTrack.reset();
    m_localTrack.reset();
    m_processedTrack.reset();
    m_published = false;
    m_publishedNoiseSuppression.reset();
    m_pendingPipelineRefresh = false;
    m_pendingEnableSync = false;
    m_appliedMicrophoneEnabled.reset();
    if (room && wasPublished)
        room->unpublishMicrophone();
    stopTrack(published);
    if (processed && processed != published && processed != local)
        stopTrack(processed);
    stopTrack(local);
}

// Resets only the user's controls and sync bookkeeping; tracks are released separately by the
// callers.
void VoiceService::resetMicrophoneState()
{
    m_manualMute = false;
    m_pushToTalkPressed = false;
    m_pendingEnableSync = false;
    m_appliedMicrophoneEnabled.reset();
    m.voice.setManualMutePreference(false);
    m.voice.setPushToTalkPressed(false);
}

// Measures the raw capture, not the suppressed track. The level hook holds only a weak pointer,
// reading 0 once the track is gone; isMuted counts a missing own entry as muted.
void VoiceService::startSpeakingMonitor()
{
    stopSpeakingMonitor();
    const LocalAudioTrackPtr raw = m_localTrack;
    const QString me = ownUserId();
    if (!raw || me.isEmpty())
        return;
    SpeakingMonitor::Hooks hooks;
    hooks.level = [weak = std::weak_ptr<LocalAudioTrack>(raw)] {
        const auto track = weak.lock();
        return track ? track->recentLevel() : 0.0f;
    };
    hooks.isMuted = [this, me] {
        for (const QJsonObject &entry : m.voice.participants()) {
            if (json::text(entry, u"userId") == me)
                return json::boolean(entry, u"isMuted");
        }
        return true;
    };
    hooks.speaking = [this, me](bool speaking) {
        // The update replaces the list being read: decide first, then write once.
        bool changes = false;
        for (const QJsonObject &entry : m.voice.participants()) {
            if (json::text(entry, u"userId") == me && json::boolean(entry, u"isSpeaking") != speaking)
                changes = true;
        }
        if (changes)
            m.voice.updateParticipant(me, QJsonObject{{QStringLiteral("isSpeaking"), speaking}});
    };
    // Parented to the service, so it goes with it at the latest.
    m_speakingMonitor = new SpeakingMonitor(std::move(hooks), this);
}

void VoiceService::stopSpeakingMonitor()
{
    if (!m_speakingMonitor)
        return;
    // The pointer is cleared after scheduling deletion, so a second stop does nothing.
    m_speakingMonitor->stop();
    m_speakingMonitor->deleteLater();
    m_speakingMonitor = nullptr;
}

} // namespace mirvane
