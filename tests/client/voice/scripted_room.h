/*
 * Test doubles for the voice client's media layer. ScriptedMedia hands out ScriptedRooms and
 * FakeTracks, and each ScriptedRoom logs every call as a line of text in `calls`, answering with
 * the error strings the test has set. Setting holdPublish makes publish and replace suspend until
 * release() emits released, so a test can let several requests wait and then resume them together.
 * Room state (local participant, remotes, audio outputs, screen share) lives in public fields, so
 * a test can both set and inspect it.
 */
#pragma once
// A media room and media source the test scripts: every call is recorded, replies are
// chosen by the test, and publishing can be held to let requests pile up.
#include "client/voice/media_room.h"

#include <QCoroSignal>
#include <QHash>
#include <QPointer>

namespace mirvane::testing {

class FakeTrack final : public LocalAudioTrack {
public:
    // The name is what appears in the call log, for example "publish raw:mic1".
    explicit FakeTrack(QString name) : name(std::move(name)) {}
    void stop() override { stopped = true; }
    bool ended() const override { return stopped; }
    float recentLevel() const override { return level; }
    QString name;
    bool stopped = false;
    float level = 0;
};

inline QString nameOf(const LocalAudioTrackPtr &track)
{
    // Any track that is not a FakeTrack, or a null one, is logged as "?".
    const auto *fake = dynamic_cast<const FakeTrack *>(track.get());
    return fake ? fake->name : QStringLiteral("?");
}

class ScriptedRoom final : public MediaRoom {
    Q_OBJECT
public:
    QStringList calls;
    QString connectError;
    QString publishError;
    bool holdPublish = false; // publish and replace wait for release()
    RoomParticipant local;
    QList<RoomParticipant> remotes;
    struct Output {
        bool microphone = false;
        bool screenShare = false;
        double volume = -1;
    };
    // Keyed by participant identity; attachAudio and setVolume create an entry on first use.
    QHash<QString, Output> outputs;

    QCoro::Task<QString> connectTo(QString url, QString token) override
    {
        calls << QStringLiteral("connect %1 %2").arg(url, token);
        // Completes at once with connectError, which is empty unless the test sets it.
        co_return connectError;
    }
    void disconnectFrom() override
    {
        calls << QStringLiteral("disconnect");
        emit disconnected(); // as the media library does after a requested disconnect
    }
    RoomParticipant localParticipant() const override { return local; }
    QList<RoomParticipant> remoteParticipants() const override { return remotes; }

    QCoro::Task<QString> publishMicrophone(LocalAudioTrackPtr track) override
    {
        calls << QStringLiteral("publish ") + nameOf(track);
        // Every held call waits for the next released signal, so one release() resumes all pending
        // publishes and replaces at once. The call is logged before waiting, so the test can see
        // requests pile up.
        if (holdPublish)
            co_await qCoro(this, &ScriptedRoom::released);
        // Only a successful publish turns the microphone on; replaceMicrophone leaves
        // isMicrophoneEnabled as it is.
        if (publishError.isEmpty())
            local.isMicrophoneEnabled = true;
        co_return publishError;
    }
    QCoro::Task<QString> replaceMicrophone(LocalAudioTrackPtr track) override
    {
        calls << QStringLiteral("replace ") + nameOf(track);
        if (holdPublish)
            co_await qCoro(this, &ScriptedRoom::released);
        co_return publishError;
    }
    QCoro::Task<QString> setMicrophoneEnabled(bool enabled) override
    {
        calls << (enabled ? QStringLiteral("mic on") : QStringLiteral("mic off"));
        local.isMicrophoneEnabled = enabled;
        co_return QString();
    }
    void unpublishMicrophone() override { calls << QStringLiteral("unpublish"); }

    void attachAudio(const QString &identity, TrackSource source) override
    {
        (source == TrackSource::Microphone ? outputs[identity].microphone : outputs[identity].screenShare) = true;
    }
    void detachAudio(const QString &identity, TrackSource source) override
    {
        // Unlike attachAudio, detaching for an unknown identity creates no entry.
        if (!outputs.contains(identity))
            return;
        (source == TrackSource::Microphone ? outputs[identity].microphone : outputs[identity].screenShare) = false;
    }
    void setVolume(const QString &identity, TrackSource, double volume) override { outputs[identity].volume = volume; }

    // Screen sharing: a start publishes the share video (and audio when asked for and
    // `shareGivesAudio`), a stop takes both down.
    bool canCapture = true;
    QString shareError;
    bool shareGivesAudio = true;
    QString surface = QStringLiteral("monitor");
    bool sharing = false;
    bool canCaptureDisplay() const override { return canCapture; }
    bool picksOwn = false; // the platform's picker (the desktop portal)
    bool picksOwnSource() const override { return picksOwn; }
    bool isScreenShareEnabled() const override { return sharing; }
    // The surface is reported only while sharing, and is empty otherwise.
    QString localScreenShareSurface() const override { return sharing ? surface : QString(); }
    QCoro::Task<QString> setScreenShareEnabled(bool enabled, ScreenShareCapture capture, ScreenSharePublish publish) override
    {
        if (!enabled) {
            calls << QStringLiteral("share off");
            sharing = false;
            // Both share tracks are removed, but only the ScreenShare unpublish is signalled, even
            // when share audio was there.
            local.tracks.removeIf([](const RoomTrack &track) {
                return track.source == TrackSource::ScreenShare || track.source == TrackSource::ScreenShareAudio;
            });
            emit localTrackUnpublished(TrackSource::ScreenShare);
            co_return QString();
        }
        // Every capture and publish parameter goes into one line, so a test can check the whole
        // request with one string compare. It is logged before shareError is checked, so failed
        // starts are recorded too.
        calls << QStringLiteral("share on %1 %2x%3@%4 %5 audio=%6 max=%7@%8")
                     .arg(capture.source.id)
                     .arg(capture.width)
                     .arg(capture.height)
                     .arg(capture.frameRate)
                     .arg(capture.contentHint)
                     .arg(capture.includeAudio)
                     .arg(publish.maxBitrate)
                     .arg(publish.maxFramerate);
        // On failure nothing changes: sharing stays false and no track is added.
        if (!shareError.isEmpty())
            co_return shareError;
        sharing = true;
        local.tracks << RoomTrack{QStringLiteral("TR_share"), TrackSource::ScreenShare, false, true, false};
        // The audio track needs both the capture's request and shareGivesAudio; the video track is
        // added either way.
        if (capture.includeAudio && shareGivesAudio)
            local.tracks << RoomTrack{QStringLiteral("TR_share_audio"), TrackSource::ScreenShareAudio, true, true, false};
        co_return QString();
    }
    void release() { emit released(); }
    bool hears(const QString &identity) const { return outputs.value(identity).microphone; }

    // A participant with the microphone on gets one microphone track named "TR_" plus the
    // identity. With it off, it has no tracks.
    static RoomParticipant remote(const QString &identity, bool microphone = true)
    {
        RoomParticipant p;
        p.identity = identity;
        p.name = QStringLiteral("Name of ") + identity;
        p.isMicrophoneEnabled = microphone;
        if (microphone)
            p.tracks << RoomTrack{QStringLiteral("TR_") + identity, TrackSource::Microphone, true, true, false};
        return p;
    }
    void join(const RoomParticipant &p)
    {
        // Appended before the signal, so a slot that calls remoteParticipants() already sees the
        // new participant.
        remotes << p;
        emit participantConnected(p.identity);
    }

signals:
    void released();
};

class ScriptedMedia final : public VoiceMedia {
public:
    // The QPointer turns null once that room is destroyed.
    QPointer<ScriptedRoom> room; // the latest room
    QString localIdentity;
    QString localQuality = QStringLiteral("Good");
    QList<RoomParticipant> remotesAtJoin;
    QString connectError;
    QString microphoneError; // non-empty: capture fails
    bool chainFails = false;
    int chainsStarted = 0;
    int chainsStopped = 0;
    QStringList sounds;
    std::shared_ptr<FakeTrack> lastRaw;

    // The current settings are copied into the room as it is created; changing them afterwards
    // does not reach rooms that already exist.
    std::unique_ptr<MediaRoom> createRoom() override
    {
        auto created = std::make_unique<ScriptedRoom>();
        created->local.identity = localIdentity;
        created->local.name = QStringLiteral("Me");
        created->local.connectionQuality = localQuality;
        created->remotes = remotesAtJoin;
        created->connectError = connectError;
        room = created.get();
        return created;
    }
    QCoro::Task<LocalAudioTrackPtr> createMicrophoneTrack(QString deviceId, QString *error) override
    {
        if (!microphoneError.isEmpty()) {
            *error = microphoneError;
            co_return LocalAudioTrackPtr{};
        }
        // Named "raw", or "raw:" plus the device id when one is given.
        lastRaw = std::make_shared<FakeTrack>(deviceId.isEmpty() ? QStringLiteral("raw") : QStringLiteral("raw:") + deviceId);
        co_return lastRaw;
    }
    LocalAudioTrackPtr startNoiseSuppression(LocalAudioTrackPtr raw) override
    {
        // When the chain fails, the raw track comes back unchanged and chainsStarted is not
        // counted.
        if (chainFails)
            return raw;
        ++chainsStarted;
        // Processed tracks are numbered from 1: the first is "processed1", the next "processed2".
        return std::make_shared<FakeTrack>(QStringLiteral("processed%1").arg(chainsStarted));
    }
    void stopNoiseSuppression() override { ++chainsStopped; }
    // Any sound other than Join is logged as "leave".
    void play(Sound sound) override { sounds << (sound == Sound::Join ? QStringLiteral("join") : QStringLiteral("leave")); }
};

} // namespace mirvane::testing
