#pragma once
#include "client/voice/ffi/ffi_event.h"
#include "client/voice/media_room.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <cstdint>
#include <functional>
#include <memory>

namespace mirvane {

class FfiAudioPublisher;
class FfiLibrary;
class FfiVideoPublisher;
class LocalSharePreview;
class RemoteAudioMixer;
class WaylandScreenShare;
class X11ScreenCapture;

// A media room on the media library (LiveKit's C FFI). Everything runs on the client
// thread: requests go out from here, events come back here (queued from the library's
// threads), except remote audio frames, which go into the mixer on the library's threads.
// Every handle the library hands over is kept only while needed and dropped after.
class FfiRoom final : public MediaRoom {
    Q_OBJECT
public:
    // `mixer` plays the attached remote audio and outlives the room.
    FfiRoom(FfiLibrary &library, RemoteAudioMixer &mixer, QObject *parent = nullptr);
    ~FfiRoom() override;

    QCoro::Task<QString> connectTo(QString url, QString token) override;
    void disconnectFrom() override;

    RoomParticipant localParticipant() const override;
    QList<RoomParticipant> remoteParticipants() const override;

    QCoro::Task<QString> publishMicrophone(LocalAudioTrackPtr track) override;
    QCoro::Task<QString> replaceMicrophone(LocalAudioTrackPtr track) override;
    QCoro::Task<QString> setMicrophoneEnabled(bool enabled) override;
    void unpublishMicrophone() override;

    void attachAudio(const QString &identity, TrackSource source) override;
    void detachAudio(const QString &identity, TrackSource source) override;
    void setVolume(const QString &identity, TrackSource source, double volume) override;

    bool canCaptureDisplay() const override;
    bool picksOwnSource() const override;
    QCoro::Task<QString> setScreenShareEnabled(bool enabled, ScreenShareCapture capture,
                                               ScreenSharePublish publish) override;
    bool isScreenShareEnabled() const override { return !m_screenSid.isEmpty(); }
    QString localScreenShareSurface() const override;

    void attachVideo(const QString &identity, TrackSource source, VideoFrameSinkPtr sink) override;
    void detachVideo(const QString &identity, TrackSource source) override;

    // Frames the published microphone has handed to the library (0 when none).
    std::uint64_t microphoneFramesSent() const;
    // Frames the screen share has handed to the library (0 when none).
    std::uint64_t screenShareFramesSent() const;
    // The own share's capture thread is running.
    bool isScreenCaptureRunning() const;
    // Where system audio for a share comes from (a monitor of the default output); null or
    // a null track: the platform has none, the share goes without it.
    using SystemAudioSource = std::function<LocalAudioTrackPtr()>;
    void setSystemAudioSource(SystemAudioSource source) { m_systemAudioSource = std::move(source); }
    bool isScreenShareAudioPublished() const { return !m_shareAudioSid.isEmpty(); }

private:
    struct Publication {
        QString sid;
        TrackSource source = TrackSource::Unknown;
        bool isAudio = false;
        bool muted = false;
        bool subscribed = false;
        std::uint64_t trackHandle = 0;  // subscribed remote track (owned)
        std::uint64_t streamHandle = 0; // its audio or video stream while attached (owned)
        int slot = -1;                  // mixer slot while attached
    };
    struct Participant {
        QString identity;
        QString name;
        QString quality;
        bool speaking = false;
        QMap<QString, Publication> publications; // by sid
    };
    using AudioKey = QPair<QString, int>; // identity, TrackSource

    void onEvent(const FfiEvent &event);
    void onRoomEvent(FfiEvent event);
    void addParticipant(const FfiParticipant &participant);
    RoomParticipant view(const Participant &participant, bool local) const;
    Participant *find(const QString &identity);
    Publication *findPublication(const QString &identity, const QString &sid, Participant **owner = nullptr);
    void openStream(const QString &identity, Publication &publication);
    void openVideoStream(const QString &identity, Publication &publication);
    QCoro::Task<void> publishShareAudio(int generation);
    void stopScreenShare();
    bool isLocalIdentity(const QString &identity) const { return !identity.isEmpty() && identity == m_local.identity; }
    void releaseScreenShare();
    void releaseShareAudio();
    void unpublishLocal(const QString &sid, TrackSource source);
    bool makeAudioTrack(const char *name, std::uint64_t &source, std::uint64_t &track);
    void onCaptureEnded(int generation);
    void closeStream(Publication &publication);
    void releaseTrack(Publication &publication);
    void releaseAll();
    void releaseMicrophone();
    void dropRest(const FfiEvent &event);

    FfiLibrary &m_library;
    RemoteAudioMixer &m_mixer;
    bool m_connecting = false;
    std::uint64_t m_roomHandle = 0;
    std::uint64_t m_localHandle = 0;
    Participant m_local;
    QMap<QString, Participant> m_remotes; // by identity, in join order of identities
    QHash<AudioKey, double> m_volumes;
    QHash<AudioKey, bool> m_attached;

    // The microphone publication: one audio source fed by whichever local track is current.
    std::uint64_t m_sourceHandle = 0;
    std::uint64_t m_micTrackHandle = 0;
    QString m_micSid;
    bool m_micEnabled = false;
    LocalAudioTrackPtr m_micTrack;
    std::shared_ptr<FfiAudioPublisher> m_publisher;

    // Video sinks by participant and source (the local identity's: the own share's preview).
    QHash<AudioKey, VideoFrameSinkPtr> m_videoSinks;

    // The screen share: a video source fed by the capture thread, published as one track.
    std::uint64_t m_videoSourceHandle = 0;
    std::uint64_t m_videoTrackHandle = 0;
    QString m_screenSid;
    QString m_screenSurface;
    int m_screenGeneration = 0; // a newer start or a stop makes an older start's answer stale
    std::shared_ptr<FfiVideoPublisher> m_videoPublisher;
    // Frames of the own share for a sink attached with the local identity.
    std::shared_ptr<LocalSharePreview> m_preview;
    std::unique_ptr<X11ScreenCapture> m_capture;
    WaylandScreenShare *m_portalShare = nullptr; // Wayland: owned, deleted later (its replies may still come)
    QHash<QString, TrackSource> m_leaving; // local sids being unpublished, for their event
    QSet<QString> m_publishedEarly;        // local sids the room announced before their publish answer
    // Its system audio, when asked for and there.
    SystemAudioSource m_systemAudioSource;
    LocalAudioTrackPtr m_shareAudioTrack;
    std::shared_ptr<FfiAudioPublisher> m_shareAudioPublisher;
    std::uint64_t m_shareAudioSourceHandle = 0;
    std::uint64_t m_shareAudioTrackHandle = 0;
    QString m_shareAudioSid;
};

// The media room of the running program, or an error text when the media library is
// not available (then no room can be made).
std::unique_ptr<MediaRoom> createFfiRoom(RemoteAudioMixer &mixer, QString *error);

} // namespace mirvane
