/*
 * Turns the media library's serialized event bytes into a flat FfiEvent. decodeFfiEvent parses the
 * protobuf and switches on its case, and room events and connect callbacks go through helpers.
 * Every handle met along the way is appended to ownedHandles, so the receiver can release it.
 * Publications and participants are copied into plain structs, string fields become QStrings, and
 * the library's enums are mapped to the client's. Cases the client does not use keep the default
 * Ignored kind, or the Other room kind.
 */
#include "client/voice/ffi/ffi_event.h"

#include "livekit_ffi.pb.h"

namespace mirvane {

namespace lk = livekit::proto;

namespace {

QString text(const std::string &value) { return QString::fromStdString(value); }

// Only three sources are mapped; any other source becomes Unknown.
TrackSource sourceOf(lk::TrackSource source)
{
    switch (source) {
    case lk::SOURCE_MICROPHONE: return TrackSource::Microphone;
    case lk::SOURCE_SCREENSHARE: return TrackSource::ScreenShare;
    case lk::SOURCE_SCREENSHARE_AUDIO: return TrackSource::ScreenShareAudio;
    default: return TrackSource::Unknown;
    }
}

// Copies one owned publication and records its handle in the event's ownedHandles before
// returning, so the handle is listed even if the caller then discards the struct.
FfiPublication publicationOf(const lk::OwnedTrackPublication &owned, FfiEvent &event)
{
    FfiPublication publication;
    publication.handle = owned.handle().id();
    event.ownedHandles << publication.handle;
    publication.sid = text(owned.info().sid());
    publication.source = sourceOf(owned.info().source());
    publication.isAudio = owned.info().kind() == lk::KIND_AUDIO;
    publication.muted = owned.info().muted();
    return publication;
}

// Works like publicationOf but for a participant; its publications are not copied here, and
// decodeConnect adds them for remote participants.
FfiParticipant participantOf(const lk::OwnedParticipant &owned, FfiEvent &event)
{
    FfiParticipant participant;
    participant.handle = owned.handle().id();
    event.ownedHandles << participant.handle;
    participant.identity = text(owned.info().identity());
    participant.name = text(owned.info().name());
    return participant;
}

void decodeRoomEvent(const lk::RoomEvent &room, FfiEvent &event)
{
    using RK = FfiEvent::RoomKind;
    // Kind and room handle are set before the switch, so even an unrecognised room message yields
    // a Room event with RoomKind::Other.
    event.kind = FfiEvent::Kind::Room;
    event.roomHandle = room.room_handle();
    switch (room.message_case()) {
    case lk::RoomEvent::kParticipantConnected:
        event.roomKind = RK::ParticipantConnected;
        // participantOf adds the participant's handle to ownedHandles, and the identity is copied
        // too, so every per-participant room kind reads it from the same field.
        event.participant = participantOf(room.participant_connected().info(), event);
        event.identity = event.participant.identity;
        break;
    case lk::RoomEvent::kParticipantDisconnected:
        event.roomKind = RK::ParticipantDisconnected;
        // Only the identity arrives here; there is no handle to own.
        event.identity = text(room.participant_disconnected().participant_identity());
        break;
    case lk::RoomEvent::kLocalTrackPublished:
        event.roomKind = RK::LocalTrackPublished;
        event.trackSid = text(room.local_track_published().track_sid());
        break;
    case lk::RoomEvent::kLocalTrackUnpublished:
        event.roomKind = RK::LocalTrackUnpublished;
        event.trackSid = text(room.local_track_unpublished().publication_sid());
        break;
    case lk::RoomEvent::kTrackPublished:
        event.roomKind = RK::TrackPublished;
        event.identity = text(room.track_published().participant_identity());
        // The receiver owns the publication handle, and trackSid mirrors the publication's sid.
        event.publication = publicationOf(room.track_published().publication(), event);
        event.trackSid = event.publication.sid;
        break;
    case lk::RoomEvent::kTrackUnpublished:
        event.roomKind = RK::TrackUnpublished;
        event.identity = text(room.track_unpublished().participant_identity());
        event.trackSid = text(room.track_unpublished().publication_sid());
        break;
    case lk::RoomEvent::kTrackSubscribed: {
        const auto &subscribed = room.track_subscribed();
        event.roomKind = RK::TrackSubscribed;
        event.identity = text(subscribed.participant_identity());
        // The subscribed track's handle is the only handle this room kind owns.
        event.trackHandle = subscribed.track().handle().id();
        event.ownedHandles << event.trackHandle;
        event.trackSid = text(subscribed.track().info().sid());
        event.trackIsAudio = subscribed.track().info().kind() == lk::KIND_AUDIO;
        break;
    }
    case lk::RoomEvent::kTrackUnsubscribed:
        event.roomKind = RK::TrackUnsubscribed;
        event.identity = text(room.track_unsubscribed().participant_identity());
        event.trackSid = text(room.track_unsubscribed().track_sid());
        break;
    case lk::RoomEvent::kTrackMuted:
        event.roomKind = RK::TrackMuted;
        event.identity = text(room.track_muted().participant_identity());
        event.trackSid = text(room.track_muted().track_sid());
        break;
    case lk::RoomEvent::kTrackUnmuted:
        event.roomKind = RK::TrackUnmuted;
        event.identity = text(room.track_unmuted().participant_identity());
        event.trackSid = text(room.track_unmuted().track_sid());
        break;
    case lk::RoomEvent::kActiveSpeakersChanged:
        event.roomKind = RK::ActiveSpeakersChanged;
        // An empty list is valid and leaves speakers empty.
        for (const std::string &identity : room.active_speakers_changed().participant_identities())
            event.speakers << text(identity);
        break;
    case lk::RoomEvent::kConnectionQualityChanged:
        event.roomKind = RK::ConnectionQualityChanged;
        event.identity = text(room.connection_quality_changed().participant_identity());
        // Quality values outside the four known levels give an empty string.
        event.quality = connectionQualityName(room.connection_quality_changed().quality());
        break;
    case lk::RoomEvent::kDisconnected:
    // End of stream is treated the same as a disconnect.
    case lk::RoomEvent::kEos:
        event.roomKind = RK::Disconnected;
        break;
    case lk::RoomEvent::kReconnecting: event.roomKind = RK::Reconnecting; break;
    case lk::RoomEvent::kReconnected: event.roomKind = RK::Reconnected; break;
    // Other room messages carry nothing decoded, and ownedHandles stays empty for them.
    default: event.roomKind = RK::Other; break;
    }
}

void decodeConnect(const lk::ConnectCallback &connect, FfiEvent &event)
{
    event.kind = FfiEvent::Kind::Connected;
    event.asyncId = connect.async_id();
    // An error that is present but empty still counts as a failure, with a generic message.
    if (connect.has_error()) {
        event.error = text(connect.error());
        if (event.error.isEmpty())
            event.error = QStringLiteral("connect failed");
        return;
    }
    // With neither an error nor a result, the event is reported as a failure rather than as a room
    // with handle 0.
    if (!connect.has_result()) {
        event.error = QStringLiteral("connect failed without a reason");
        return;
    }
    const auto &result = connect.result();
    event.roomHandle = result.room().handle().id();
    // The room handle is listed first, then the local participant, then each remote participant
    // followed by its publications, in order.
    event.ownedHandles << event.roomHandle;
    event.local = participantOf(result.local_participant(), event);
    for (const auto &entry : result.participants()) {
        FfiParticipant participant = participantOf(entry.participant(), event);
        for (const auto &publication : entry.publications())
            participant.publications << publicationOf(publication, event);
        event.remotes << participant;
    }
}

} // namespace

QString connectionQualityName(int quality)
{
    switch (quality) {
    case lk::QUALITY_EXCELLENT: return QStringLiteral("Excellent");
    case lk::QUALITY_GOOD: return QStringLiteral("Good");
    case lk::QUALITY_POOR: return QStringLiteral("Poor");
    case lk::QUALITY_LOST: return QStringLiteral("Lost");
    default: return {};
    }
}

FfiEvent decodeFfiEvent(const std::uint8_t *data, std::size_t size)
{
    // This default-constructed event, of kind Ignored, is what every failed parse returns.
    FfiEvent event;
    lk::FfiEvent message;
    // Required fields missing: the event is not what the library sends; ignored.
    if (!data || size > std::size_t(INT32_MAX) || !message.ParseFromArray(data, int(size)))
        return event;
    // The message parsed; any case not listed below leaves the event Ignored with no owned
    // handles.
    switch (message.message_case()) {
    case lk::FfiEvent::kRoomEvent: decodeRoomEvent(message.room_event(), event); break;
    case lk::FfiEvent::kConnect: decodeConnect(message.connect(), event); break;
    case lk::FfiEvent::kDisconnect:
        event.kind = FfiEvent::Kind::Disconnected;
        // Disconnect callbacks carry only the async id; no error field is read.
        event.asyncId = message.disconnect().async_id();
        break;
    case lk::FfiEvent::kPublishTrack: {
        const auto &published = message.publish_track();
        event.kind = FfiEvent::Kind::Published;
        event.asyncId = published.async_id();
        // A reply with no publication is a failure, with a generic message when the library's
        // error is absent or empty.
        if (published.has_publication())
            event.publication = publicationOf(published.publication(), event);
        else
            event.error = published.has_error() && !published.error().empty() ? text(published.error())
                                                                                : QStringLiteral("publish failed");
        break;
    }
    case lk::FfiEvent::kUnpublishTrack:
        event.kind = FfiEvent::Kind::Unpublished;
        event.asyncId = message.unpublish_track().async_id();
        // Unlike publish, an empty error here means success.
        event.error = text(message.unpublish_track().error());
        break;
    case lk::FfiEvent::kCaptureAudioFrame:
        // Frame-submit acknowledgements carry only an id and an error; FfiLibrary::onEvent drops
        // them without delivering them.
        event.kind = FfiEvent::Kind::CaptureDone;
        event.asyncId = message.capture_audio_frame().async_id();
        event.error = text(message.capture_audio_frame().error());
        break;
    case lk::FfiEvent::kAudioStreamEvent: {
        const auto &stream = message.audio_stream_event();
        // The stream handle is set even when the message is neither a frame nor an end of stream;
        // such an event stays Ignored.
        event.streamHandle = stream.stream_handle();
        if (stream.has_frame_received()) {
            const auto &frame = stream.frame_received().frame();
            event.kind = FfiEvent::Kind::AudioFrame;
            event.frameHandle = frame.handle().id();
            event.ownedHandles << event.frameHandle;
            // The data pointer and sizes are copied as numbers, while the samples themselves stay
            // in library memory until frameHandle is dropped.
            event.dataPointer = frame.info().data_ptr();
            event.channels = frame.info().num_channels();
            event.sampleRate = frame.info().sample_rate();
            event.samplesPerChannel = frame.info().samples_per_channel();
        } else if (stream.has_eos()) {
            event.kind = FfiEvent::Kind::AudioStreamEnded;
        }
        break;
    }
    case lk::FfiEvent::kVideoStreamEvent: {
        const auto &stream = message.video_stream_event();
        event.streamHandle = stream.stream_handle();
        if (stream.has_frame_received()) {
            const auto &buffer = stream.frame_received().buffer();
            event.kind = FfiEvent::Kind::VideoFrame;
            event.frameHandle = buffer.handle().id();
            event.ownedHandles << event.frameHandle;
            event.dataPointer = buffer.info().data_ptr();
            event.videoType = int(buffer.info().type());
            event.videoWidth = buffer.info().width();
            event.videoHeight = buffer.info().height();
            event.videoStride = buffer.info().stride();
            for (const auto &component : buffer.info().components()) {
                // At most four planes are kept; further components are skipped.
                if (event.videoPlanes.size() == 4) // no buffer type has more
                    break;
                event.videoPlanes.append({component.data_ptr(), component.stride(), component.size()});
            }
        } else if (stream.has_eos()) {
            event.kind = FfiEvent::Kind::VideoStreamEnded;
        }
        break;
    }
    case lk::FfiEvent::kPanic:
        event.kind = FfiEvent::Kind::Panic;
        // A panic carries no async id; the error field holds the library's message.
        event.error = text(message.panic().message());
        break;
    default: break;
    }
    return event;
}

} // namespace mirvane
