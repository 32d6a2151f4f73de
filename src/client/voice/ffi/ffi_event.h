#pragma once
#include "client/voice/media_room.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace mirvane {

// A track publication as the media library reports it.
struct FfiPublication {
    std::uint64_t handle = 0; // owned: dropped by whoever receives it
    QString sid;
    TrackSource source = TrackSource::Unknown;
    bool isAudio = false;
    bool muted = false;
};

struct FfiParticipant {
    std::uint64_t handle = 0; // owned
    QString identity;
    QString name;
    QList<FfiPublication> publications;
};

// One event of the media library, decoded and checked. Handles it carries are owned by
// the receiver (they are all listed in `ownedHandles`, so nothing is lost when an event
// is ignored); text and numbers are copies.
struct FfiEvent {
    enum class Kind {
        Ignored,        // an event the client does not use
        Connected,      // connect callback
        Disconnected,   // disconnect callback
        Published,      // publish_track callback
        Unpublished,    // unpublish_track callback
        CaptureDone,    // capture_audio_frame callback
        Room,           // a room event
        AudioFrame,     // a frame of a remote audio stream
        AudioStreamEnded,
        VideoFrame,     // a frame of a remote video stream
        VideoStreamEnded,
        Panic,
    };
    enum class RoomKind {
        Other,
        ParticipantConnected,
        ParticipantDisconnected,
        LocalTrackPublished,
        LocalTrackUnpublished,
        TrackPublished,
        TrackUnpublished,
        TrackSubscribed,
        TrackUnsubscribed,
        TrackMuted,
        TrackUnmuted,
        ActiveSpeakersChanged,
        ConnectionQualityChanged,
        Disconnected,
        Reconnecting,
        Reconnected,
    };

    Kind kind = Kind::Ignored;
    std::uint64_t asyncId = 0;
    QString error; // callbacks: empty on success

    // Connected
    std::uint64_t roomHandle = 0;
    FfiParticipant local;
    QList<FfiParticipant> remotes;

    // Published (the publication), Room events about one publication or track
    FfiPublication publication;

    // Room
    RoomKind roomKind = RoomKind::Other;
    QString identity;
    QString trackSid;
    std::uint64_t trackHandle = 0; // TrackSubscribed: the remote track (owned)
    bool trackIsAudio = false;
    FfiParticipant participant;    // ParticipantConnected
    QStringList speakers;
    QString quality;               // "Excellent", "Good", "Poor", "Lost"

    // AudioFrame (valid only until `frameHandle` is dropped)
    std::uint64_t streamHandle = 0;
    std::uint64_t frameHandle = 0;
    std::uint64_t dataPointer = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t samplesPerChannel = 0;

    // VideoFrame (`dataPointer` and the planes valid only until `frameHandle` is dropped);
    // `videoType` is what the library says the buffer is. Planar buffers list their planes
    // (Y, U, V for I420) as the library describes them.
    int videoType = -1;
    std::uint32_t videoWidth = 0;
    std::uint32_t videoHeight = 0;
    std::uint32_t videoStride = 0;
    struct VideoPlane {
        std::uint64_t dataPointer = 0;
        std::uint32_t stride = 0;
        std::uint32_t size = 0;
    };
    QList<VideoPlane> videoPlanes;

    QList<std::uint64_t> ownedHandles;
};

// Decodes one event as the media library's callback hands it over. Bytes that do not
// parse, or that miss what the client relies on, give an Ignored event.
FfiEvent decodeFfiEvent(const std::uint8_t *data, std::size_t size);

// "Excellent", "Good", "Poor", "Lost" for the library's quality numbers, else empty.
QString connectionQualityName(int quality);

} // namespace mirvane
