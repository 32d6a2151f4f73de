#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "screen_share_media.h"

namespace mirvane {

// What a published track carries.
enum class TrackSource { Unknown, Microphone, ScreenShare, ScreenShareAudio };

// A track publication as the room reports it.
struct RoomTrack {
    QString sid;
    TrackSource source = TrackSource::Unknown;
    bool isAudio = false;
    bool subscribed = false; // the track's media is here (remote) or published (local)
    bool muted = false;
};

// A participant as the room reports it. `connectionQuality` is the media server's
// word: "Excellent", "Good", "Poor", "Lost" or anything else.
struct RoomParticipant {
    QString identity;
    QString name;
    bool isMicrophoneEnabled = false;
    bool isSpeaking = false;
    QString connectionQuality;
    QList<RoomTrack> tracks;

    QList<RoomTrack> audioTracks(TrackSource source) const
    {
        QList<RoomTrack> found;
        for (const RoomTrack &track : tracks) {
            if (track.isAudio && track.source == source && track.subscribed)
                found << track;
        }
        return found;
    }
};

// Where a local track's audio goes once published: mono 48 kHz blocks in -1..1, handed
// over on the capture thread (the receiver never waits on the client thread).
class AudioBlockSink {
public:
    virtual ~AudioBlockSink() = default;
    virtual void push(const float *samples, std::size_t count) = 0;
};

// Audio the client produces for the room: the captured microphone or the
// noise-suppressed copy of it.
class LocalAudioTrack {
public:
    virtual ~LocalAudioTrack() = default;
    // Sends the track's audio to `sink` from now on (null: nowhere).
    virtual void feed(std::shared_ptr<AudioBlockSink> sink) { (void)sink; }
    virtual void stop() = 0;
    virtual bool ended() const = 0;
    // RMS of the latest 512 captured samples (-1..1 range); 0 when none.
    virtual float recentLevel() const = 0;
};
using LocalAudioTrackPtr = std::shared_ptr<LocalAudioTrack>;

// One media room on the media server, as the voice session uses it. Every event is
// delivered on the thread that owns the room. Failures come back as texts (empty:
// success) and never as exceptions.
class MediaRoom : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<QString> connectTo(QString url, QString token) = 0;
    virtual void disconnectFrom() = 0;

    virtual RoomParticipant localParticipant() const = 0;
    virtual QList<RoomParticipant> remoteParticipants() const = 0;
    std::optional<RoomParticipant> remoteParticipant(const QString &identity) const
    {
        for (const RoomParticipant &p : remoteParticipants()) {
            if (p.identity == identity)
                return p;
        }
        return std::nullopt;
    }

    // The microphone publication: publish a track, feed the publication from another
    // track without republishing, switch it on or off, and take it down.
    virtual QCoro::Task<QString> publishMicrophone(LocalAudioTrackPtr track) = 0;
    virtual QCoro::Task<QString> replaceMicrophone(LocalAudioTrackPtr track) = 0;
    virtual QCoro::Task<QString> setMicrophoneEnabled(bool enabled) = 0;
    virtual void unpublishMicrophone() = 0;

    // Remote audio output: plays (attach) or stops playing (detach) a participant's
    // audio of one source, at a volume (1.0 = as received).
    virtual void attachAudio(const QString &identity, TrackSource source) = 0;
    virtual void detachAudio(const QString &identity, TrackSource source) = 0;
    virtual void setVolume(const QString &identity, TrackSource source, double volume) = 0;

    // The local screen share: captures `capture.source` and publishes its video as the
    // screen-share source (and system audio as screen-share audio when asked for and
    // available). Errors come back as texts; `screenShareCancelled()` when the user
    // backed out. Rooms without display capture refuse.
    virtual bool canCaptureDisplay() const { return false; }
    // The platform shows its own source picker at the start (the desktop portal on
    // Wayland): ours is skipped and `capture.source` is not used.
    virtual bool picksOwnSource() const { return false; }
    virtual QCoro::Task<QString> setScreenShareEnabled(bool enabled, ScreenShareCapture capture,
                                                       ScreenSharePublish publish)
    {
        (void)capture;
        (void)publish;
        co_return enabled ? QStringLiteral("unsupported") : QString();
    }
    virtual bool isScreenShareEnabled() const { return false; }
    // "monitor" or "window" for the running local share, else empty.
    virtual QString localScreenShareSurface() const { return {}; }

    // Video: frames of a participant's track of one source go to `sink` until detached (or
    // the track goes away). The local identity's screen share is a smaller, slower preview
    // of the own capture, for as long as the share runs.
    virtual void attachVideo(const QString &identity, TrackSource source, VideoFrameSinkPtr sink)
    {
        (void)identity;
        (void)source;
        (void)sink;
    }
    virtual void detachVideo(const QString &identity, TrackSource source)
    {
        (void)identity;
        (void)source;
    }

signals:
    void participantConnected(const QString &identity);
    void participantDisconnected(const QString &identity);
    void activeSpeakersChanged(const QStringList &identities);
    // Muted, unmuted, published, unpublished, subscribed or unsubscribed tracks; the
    // identity is the local participant's for local tracks.
    void trackMuted(const QString &identity, mirvane::TrackSource source, bool isAudio);
    void trackUnmuted(const QString &identity, mirvane::TrackSource source, bool isAudio);
    void localTrackPublished(mirvane::TrackSource source);
    void localTrackUnpublished(mirvane::TrackSource source);
    void trackPublished(const QString &identity, mirvane::TrackSource source);
    void trackUnpublished(const QString &identity, mirvane::TrackSource source);
    void trackSubscribed(const QString &identity, mirvane::TrackSource source, bool isAudio);
    void trackUnsubscribed(const QString &identity, mirvane::TrackSource source, bool isAudio);
    void connectionQualityChanged(const QString &identity, const QString &quality);
    void isSpeakingChanged(const QString &identity);
    void disconnected();
};

// Where rooms, microphone tracks, the noise-suppression chain and the session sounds
// come from. The real one sits on the media library and the audio devices; tests
// script one.
class VoiceMedia {
public:
    enum class Sound { Join, Leave };

    virtual ~VoiceMedia() = default;
    virtual std::unique_ptr<MediaRoom> createRoom() = 0;
    // Captures the microphone (`deviceId` empty: the system default), mono 48 kHz with
    // echo cancellation; null with `error` set when it cannot.
    virtual QCoro::Task<LocalAudioTrackPtr> createMicrophoneTrack(QString deviceId, QString *error) = 0;
    // Starts the noise-suppression chain on the raw track and returns its output, or
    // the raw track itself when the chain cannot start (the reason is logged).
    virtual LocalAudioTrackPtr startNoiseSuppression(LocalAudioTrackPtr raw) = 0;
    virtual void stopNoiseSuppression() = 0;
    virtual void play(Sound sound) = 0;
};

} // namespace mirvane
