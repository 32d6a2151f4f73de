/*
 * Implements a media room on top of the library. connectTo sends an asynchronous connect request,
 * awaits its callback and keeps the room and local participant handles; onEvent then applies the
 * library's room events to a local model of participants and publications and re-emits them as
 * signals. Each event lists owned handles: the handlers drop those they do not keep, and kept
 * track, stream and source handles are released later by closeStream, releaseTrack and
 * releaseMicrophone. Remote audio plays only for identity and source pairs attached with
 * attachAudio, each through a mixer slot registered with FfiRemoteStreams. The local microphone is
 * one source and track, published once and fed by whichever local track is current.
 */
#include "client/voice/ffi/ffi_room.h"

#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/capture/x11_screen_capture.h"
#include "client/voice/ffi/ffi_audio_publisher.h"
#include "client/voice/ffi/ffi_library.h"
#include "client/voice/ffi/ffi_remote_streams.h"
#include "client/voice/ffi/ffi_remote_video.h"
#include "client/voice/ffi/ffi_video_publisher.h"
#include "livekit_ffi.pb.h"

#include <QCoroFuture>
#include <QDebug>
#include <QPointer>

namespace mirvane {

namespace lk = livekit::proto;

namespace {

constexpr int connectTimeoutMs = 15000;
// The library gives up on its own after connectTimeoutMs; this only guards against silence.
constexpr int callbackTimeoutMs = connectTimeoutMs + 5000;

} // namespace

FfiRoom::FfiRoom(FfiLibrary &library, RemoteAudioMixer &mixer, QObject *parent)
    : MediaRoom(parent), m_library(library), m_mixer(mixer)
{
    // Room events reach this object on the client thread; onEvent filters them by room handle, so
    // several rooms can share the library's signal.
    connect(&m_library, &FfiLibrary::roomEvent, this, &FfiRoom::onEvent);
}

// Leaving the room here also stops the screen share and releases the microphone, the remote tracks
// and their streams.
FfiRoom::~FfiRoom() { disconnectFrom(); }

QCoro::Task<QString> FfiRoom::connectTo(QString url, QString token)
{
    // m_connecting is set before the first await, so a second call made while the first is
    // suspended is refused as well.
    if (m_roomHandle != 0 || m_connecting)
        co_return QStringLiteral("the room is already connected");
    m_connecting = true;
    lk::FfiRequest request;
    auto *connect = request.mutable_connect();
    connect->set_url(url.toStdString());
    connect->set_token(token.toStdString());
    auto *options = connect->mutable_options();
    options->set_auto_subscribe(true);
    options->set_adaptive_stream(false);
    options->set_dynacast(true);
    options->set_join_retries(1);
    options->set_connect_timeout_ms(connectTimeoutMs);
    const std::uint64_t asyncId = m_library.nextAsyncId();
    connect->set_request_async_id(asyncId);
    // Registered first: the answer can come back before the request returns.
    QFuture<FfiEvent> answer = m_library.expect(asyncId, callbackTimeoutMs);
    lk::FfiResponse response;
    // A refused request ends the registration, so the awaited future resolves with an error event
    // instead of waiting out callbackTimeoutMs.
    if (!m_library.request(request, response))
        m_library.forget(asyncId);
    // The coroutine can resume after this object has been destroyed; the guard is the only way to
    // tell that case apart.
    QPointer<FfiRoom> self(this);
    FfiEvent event = co_await answer;
    if (!self) {
        // The room went away while connecting: leave what was joined.
        if (event.roomHandle != 0) {
            // The room handle is passed to disconnectAndDrop as the room to leave, so it is taken
            // out of the list of handles to release with it.
            QList<std::uint64_t> handles = event.ownedHandles;
            handles.removeAll(event.roomHandle);
            // The library is looked up again instead of through m_library, because this object is
            // gone by now.
            FfiLibrary *library = FfiLibrary::instance();
            if (library)
                library->disconnectAndDrop(event.roomHandle, handles);
        }
        co_return QStringLiteral("the room was closed");
    }
    m_connecting = false;
    // A failed connect keeps nothing, so every handle the answer owns is dropped.
    if (!event.error.isEmpty()) {
        for (const std::uint64_t handle : event.ownedHandles)
            m_library.drop(handle);
        co_return event.error;
    }
    m_roomHandle = event.roomHandle;
    m_localHandle = event.local.handle;
    // Registering the room makes the library deliver its events instead of dropping their handles.
    m_library.addRoom(m_roomHandle);
    m_local = Participant{event.local.identity, event.local.name, {}, false, {}};
    m_remotes.clear();
    for (const FfiParticipant &remote : std::as_const(event.remotes))
        addParticipant(remote);
    // The room and local participant handles are kept until disconnectFrom; every other handle the
    // answer owns is dropped.
    event.ownedHandles.removeAll(m_roomHandle);
    event.ownedHandles.removeAll(m_localHandle);
    dropRest(event);

    // Without this the library holds the room's events back and closes it after 15 s.
    lk::FfiRequest ready;
    ready.mutable_ready_for_room_event()->set_room_handle(m_roomHandle);
    lk::FfiResponse readyResponse;
    m_library.request(ready, readyResponse);
    co_return QString();
}

void FfiRoom::disconnectFrom()
{
    // The share goes first and on its own: unpublished, its capture and audio threads
    // joined, so no frame is handed over once the room is left.
    stopScreenShare();
    releaseMicrophone();
    // All remote tracks and streams are released and the attachments and video sinks cleared
    // before the room handle is given up.
    releaseAll();
    // With no room held, only the local releases above run, so a repeated call or a call before
    // connecting does nothing more.
    if (m_roomHandle == 0)
        return;
    QList<std::uint64_t> handles;
    if (m_localHandle != 0)
        handles << m_localHandle;
    m_library.disconnectAndDrop(m_roomHandle, handles);
    m_roomHandle = 0;
    m_localHandle = 0;
    m_remotes.clear();
    // m_leaving and m_publishedEarly hold sids of this room only, so they are cleared along with
    // it.
    m_leaving.clear();
    m_publishedEarly.clear();
}

void FfiRoom::addParticipant(const FfiParticipant &participant)
{
    // Remote publications start out unsubscribed and without handles until a TrackSubscribed event
    // arrives for their sid.
    Participant entry{participant.identity, participant.name, {}, false, {}};
    for (const FfiPublication &publication : participant.publications)
        entry.publications.insert(publication.sid, Publication{publication.sid, publication.source, publication.isAudio,
                                                               publication.muted, false, 0, 0, -1});
    m_remotes.insert(participant.identity, entry);
}

// Local tracks always count as subscribed. The microphone shows as enabled as soon as one unmuted
// microphone audio publication exists.
RoomParticipant FfiRoom::view(const Participant &participant, bool local) const
{
    RoomParticipant p;
    p.identity = participant.identity;
    p.name = participant.name;
    p.isSpeaking = participant.speaking;
    p.connectionQuality = participant.quality;
    for (const Publication &publication : participant.publications) {
        p.tracks << RoomTrack{publication.sid, publication.source, publication.isAudio,
                              local || publication.subscribed, publication.muted};
        if (publication.isAudio && publication.source == TrackSource::Microphone && !publication.muted)
            p.isMicrophoneEnabled = true;
    }
    return p;
}

RoomParticipant FfiRoom::localParticipant() const { return view(m_local, true); }

QList<RoomParticipant> FfiRoom::remoteParticipants() const
{
    QList<RoomParticipant> list;
    for (const Participant &participant : m_remotes)
        list << view(participant, false);
    return list;
}

// The local participant is checked first, so a remote with the same identity is never returned.
FfiRoom::Participant *FfiRoom::find(const QString &identity)
{
    if (identity == m_local.identity)
        return &m_local;
    const auto found = m_remotes.find(identity);
    return found == m_remotes.end() ? nullptr : &*found;
}

// owner is set even when the sid is not found, which lets callers tell a local participant's
// publication from a remote one.
FfiRoom::Publication *FfiRoom::findPublication(const QString &identity, const QString &sid, Participant **owner)
{
    Participant *participant = find(identity);
    if (owner)
        *owner = participant;
    if (!participant)
        return nullptr;
    const auto found = participant->publications.find(sid);
    return found == participant->publications.end() ? nullptr : &*found;
}

void FfiRoom::onEvent(const FfiEvent &event)
{
    // Stream-ended events carry no room to match, so every remote publication is searched by
    // stream handle; only the stream closes, and the track stays subscribed.
    if (event.kind == FfiEvent::Kind::AudioStreamEnded || event.kind == FfiEvent::Kind::VideoStreamEnded) {
        for (Participant &participant : m_remotes) {
            for (Publication &publication : participant.publications) {
                if (publication.streamHandle == event.streamHandle)
                    closeStream(publication);
            }
        }
        return;
    }
    if (m_roomHandle == 0 || event.roomHandle != m_roomHandle)
        return; // another room's (that room drops its handles)
    onRoomEvent(event);
}

// The event is taken by value because TrackSubscribed removes the track handle it keeps from
// ownedHandles before the rest are dropped.
void FfiRoom::onRoomEvent(FfiEvent event)
{
    using RK = FfiEvent::RoomKind;
    switch (event.roomKind) {
    case RK::ParticipantConnected:
        addParticipant(event.participant);
        dropRest(event);
        emit participantConnected(event.identity);
        return;
    case RK::ParticipantDisconnected: {
        // Handles are dropped first, so an unknown identity still has its handles released.
        dropRest(event);
        const auto found = m_remotes.find(event.identity);
        if (found == m_remotes.end())
            return;
        // Each publication's stream, mixer slot and track handle are released before the
        // participant goes.
        for (Publication &publication : found->publications)
            releaseTrack(publication);
        m_remotes.erase(found);
        emit participantDisconnected(event.identity);
        return;
    }
    case RK::LocalTrackPublished:
    case RK::LocalTrackUnpublished: {
        dropRest(event);
        const auto found = m_local.publications.find(event.trackSid);
        // After unpublishMicrophone the sid is already gone from m_local, because
        // releaseMicrophone removed it. The source is then taken from what unpublishLocal recorded
        // in m_leaving.
        TrackSource source = found == m_local.publications.end() ? TrackSource::Unknown : found->source;
        if (event.roomKind == RK::LocalTrackUnpublished && m_leaving.contains(event.trackSid))
            source = m_leaving.take(event.trackSid);
        // An unknown source here means the publish answer has not yet added the sid to m_local.
        if (event.roomKind == RK::LocalTrackPublished && source == TrackSource::Unknown)
            m_publishedEarly.insert(event.trackSid); // told once the publish answer names its source
        else if (event.roomKind == RK::LocalTrackPublished)
            emit localTrackPublished(source);
        else
            emit localTrackUnpublished(source);
        return;
    }
    case RK::TrackPublished: {
        dropRest(event);
        Participant *participant = find(event.identity);
        // TrackPublished for the local identity is ignored, since local publications are added
        // only from publish answers; unknown identities are ignored too.
        if (!participant || participant == &m_local)
            return;
        const FfiPublication &p = event.publication;
        participant->publications.insert(p.sid, Publication{p.sid, p.source, p.isAudio, p.muted, false, 0, 0, -1});
        emit trackPublished(event.identity, p.source);
        return;
    }
    case RK::TrackUnpublished: {
        dropRest(event);
        Participant *participant = nullptr;
        Publication *publication = findPublication(event.identity, event.trackSid, &participant);
        if (!publication || participant == &m_local)
            return;
        const TrackSource source = publication->source;
        releaseTrack(*publication);
        participant->publications.remove(event.trackSid);
        emit trackUnpublished(event.identity, source);
        return;
    }
    case RK::TrackSubscribed: {
        Participant *participant = nullptr;
        Publication *publication = findPublication(event.identity, event.trackSid, &participant);
        if (!publication || participant == &m_local) {
            dropRest(event);
            return;
        }
        // An earlier track or stream on this publication is released first, so a repeated
        // subscription does not leave the old handles behind.
        releaseTrack(*publication);
        publication->subscribed = true;
        publication->trackHandle = event.trackHandle;
        // The track handle now belongs to the publication; taking it out of ownedHandles keeps
        // dropRest from releasing it.
        event.ownedHandles.removeAll(event.trackHandle);
        dropRest(event);
        // Audio opens only for an attached identity and source; video opens only when a sink is
        // registered under the same key.
        if (m_attached.value(AudioKey(event.identity, int(publication->source))) && publication->isAudio)
            openStream(event.identity, *publication);
        if (!publication->isAudio && m_videoSinks.contains(AudioKey(event.identity, int(publication->source))))
            openVideoStream(event.identity, *publication);
        emit trackSubscribed(event.identity, publication->source, publication->isAudio);
        return;
    }
    case RK::TrackUnsubscribed: {
        // The publication stays listed, only unsubscribed, so a later TrackSubscribed for the same
        // sid finds it again.
        dropRest(event);
        Publication *publication = findPublication(event.identity, event.trackSid);
        if (!publication)
            return;
        releaseTrack(*publication);
        emit trackUnsubscribed(event.identity, publication->source, publication->isAudio);
        return;
    }
    case RK::TrackMuted:
    case RK::TrackUnmuted: {
        dropRest(event);
        Publication *publication = findPublication(event.identity, event.trackSid);
        if (!publication)
            return;
        // Only the flag changes here; an open stream keeps running while the track is muted.
        publication->muted = event.roomKind == RK::TrackMuted;
        if (publication->muted)
            emit trackMuted(event.identity, publication->source, publication->isAudio);
        else
            emit trackUnmuted(event.identity, publication->source, publication->isAudio);
        return;
    }
    case RK::ActiveSpeakersChanged: {
        dropRest(event);
        // The speaking flags are recomputed for everyone from the full list, but isSpeakingChanged
        // fires only for identities in that list. Those who stopped speaking show up in
        // activeSpeakersChanged alone.
        m_local.speaking = event.speakers.contains(m_local.identity);
        for (Participant &participant : m_remotes)
            participant.speaking = event.speakers.contains(participant.identity);
        emit activeSpeakersChanged(event.speakers);
        for (const QString &identity : std::as_const(event.speakers))
            emit isSpeakingChanged(identity);
        return;
    }
    case RK::ConnectionQualityChanged: {
        dropRest(event);
        if (Participant *participant = find(event.identity)) {
            participant->quality = event.quality;
            emit connectionQualityChanged(event.identity, event.quality);
        }
        return;
    }
    case RK::Disconnected: {
        dropRest(event);
        // The server or the network ended the room: release everything, then tell.
        disconnectFrom();
        emit disconnected();
        return;
    }
    // Other room events are not modelled, but their handles are still released.
    default:
        dropRest(event);
        return;
    }
}

void FfiRoom::openStream(const QString &identity, Publication &publication)
{
    // Nothing happens when a stream is already open or the track is not subscribed.
    if (publication.streamHandle != 0 || publication.trackHandle == 0)
        return;
    // The slot is taken before the request and handed back if the library refuses the stream.
    const int slot = m_mixer.open();
    if (slot < 0) {
        qWarning() << "[voice] no free playback slot for a remote stream";
        return;
    }
    lk::FfiRequest request;
    auto *stream = request.mutable_new_audio_stream();
    stream->set_track_handle(publication.trackHandle);
    stream->set_type(lk::AUDIO_STREAM_NATIVE);
    // 48 kHz is the only rate FfiRemoteStreams::deliver accepts; frames at any other rate would be
    // skipped.
    stream->set_sample_rate(48000);
    stream->set_num_channels(1);
    lk::FfiResponse response;
    if (!m_library.request(request, response) || !response.has_new_audio_stream()) {
        m_mixer.close(slot);
        return;
    }
    publication.streamHandle = response.new_audio_stream().stream().handle().id();
    publication.slot = slot;
    // The volume stored by setVolume for this identity and source applies, or 1.0 when none was
    // set, so a volume chosen before the stream opened still holds.
    m_mixer.setVolume(slot, float(m_volumes.value(AudioKey(identity, int(publication.source)), 1.0)));
    // Frames that arrive before this registration find no entry in deliver and are skipped.
    FfiRemoteStreams::instance().add(publication.streamHandle, &m_mixer, slot);
}

void FfiRoom::closeStream(Publication &publication)
{
    if (publication.streamHandle != 0) {
        // FfiRemoteStreams::deliver holds its mutex for both the lookup and the push, so once
        // remove returns, no frame of this stream reaches the slot. Only then are the handle and
        // the slot released.
        if (publication.isAudio)
            FfiRemoteStreams::instance().remove(publication.streamHandle);
        else
            FfiRemoteVideo::instance().remove(publication.streamHandle);
        m_library.drop(publication.streamHandle);
        publication.streamHandle = 0;
    }
    if (publication.slot >= 0) {
        m_mixer.close(publication.slot);
        publication.slot = -1;
    }
}

// Leaves the publication listed but unsubscribed, with no track, stream or slot.
void FfiRoom::releaseTrack(Publication &publication)
{
    closeStream(publication);
    m_library.drop(publication.trackHandle);
    publication.trackHandle = 0;
    publication.subscribed = false;
}

void FfiRoom::releaseAll()
{
    for (Participant &participant : m_remotes) {
        for (Publication &publication : participant.publications)
            releaseTrack(publication);
    }
    // Attachments and video sinks are cleared too, so a later connection starts with no remote
    // audio attached.
    m_attached.clear();
    m_videoSinks.clear();
}

void FfiRoom::attachAudio(const QString &identity, TrackSource source)
{
    // The attachment is remembered even for an unknown identity or a track not yet subscribed, so
    // TrackSubscribed can open the stream later.
    m_attached.insert(AudioKey(identity, int(source)), true);
    const auto found = m_remotes.find(identity);
    if (found == m_remotes.end())
        return;
    for (Publication &publication : found->publications) {
        if (publication.isAudio && publication.source == source && publication.subscribed)
            openStream(identity, publication);
    }
}

void FfiRoom::detachAudio(const QString &identity, TrackSource source)
{
    m_attached.remove(AudioKey(identity, int(source)));
    const auto found = m_remotes.find(identity);
    if (found == m_remotes.end())
        return;
    for (Publication &publication : found->publications) {
        // Only the stream and its slot close; the track stays subscribed, and attaching again
        // reopens it.
        if (publication.isAudio && publication.source == source)
            closeStream(publication);
    }
}

void FfiRoom::setVolume(const QString &identity, TrackSource source, double volume)
{
    // The volume is stored per identity and source for streams opened later; slots that are
    // already open take it at once.
    m_volumes.insert(AudioKey(identity, int(source)), volume);
    const auto found = m_remotes.find(identity);
    if (found == m_remotes.end())
        return;
    for (const Publication &publication : found->publications) {
        if (publication.source == source && publication.slot >= 0)
            m_mixer.setVolume(publication.slot, float(volume));
    }
}

QCoro::Task<QString> FfiRoom::publishMicrophone(LocalAudioTrackPtr track)
{
    if (m_roomHandle == 0)
        co_return QStringLiteral("not connected");
    if (!track)
        co_return QStringLiteral("no microphone track");
    // With a microphone already published, only the local track feeding it changes.
    if (!m_micSid.isEmpty())
        co_return co_await replaceMicrophone(track);

    // One source for the session; whichever local track is current feeds it.
    if (!makeAudioTrack("microphone", m_sourceHandle, m_micTrackHandle))
        co_return QStringLiteral("the microphone track could not be made");

    lk::FfiRequest request;
    auto *publish = request.mutable_publish_track();
    publish->set_local_participant_handle(m_localHandle);
    publish->set_track_handle(m_micTrackHandle);
    publish->mutable_options()->set_dtx(true);
    publish->mutable_options()->set_red(true);
    publish->mutable_options()->set_source(lk::SOURCE_MICROPHONE);
    const std::uint64_t asyncId = m_library.nextAsyncId();
    publish->set_request_async_id(asyncId);
    QFuture<FfiEvent> answer = m_library.expect(asyncId, callbackTimeoutMs);
    lk::FfiResponse response;
    if (!m_library.request(request, response))
        m_library.forget(asyncId);

    // Audio flows from now on, so the first packets are there when the track is announced.
    m_publisher = std::make_shared<FfiAudioPublisher>(m_library, m_sourceHandle);
    m_micTrack = track;
    m_micTrack->feed(m_publisher);

    QPointer<FfiRoom> self(this);
    const FfiEvent event = co_await answer;
    for (const std::uint64_t handle : event.ownedHandles)
        m_library.drop(handle); // the publication is known by its sid
    // m_publisher is null when the microphone was released or the room left during the wait.
    if (!self || !m_publisher)
        co_return QStringLiteral("the room was closed");
    if (!event.error.isEmpty()) {
        // A rejected publish releases the source, the track and the feeding track, so the next
        // attempt starts over.
        releaseMicrophone();
        co_return event.error;
    }
    m_micSid = event.publication.sid;
    m_micEnabled = true;
    m_local.publications.insert(m_micSid, Publication{m_micSid, TrackSource::Microphone, true, false, true, 0, 0, -1});
    // A LocalTrackPublished event that arrived before this answer was parked under this sid and is
    // emitted now, with its source known.
    if (m_publishedEarly.remove(m_micSid))
        emit localTrackPublished(TrackSource::Microphone);
    co_return QString();
}

QCoro::Task<QString> FfiRoom::replaceMicrophone(LocalAudioTrackPtr track)
{
    if (m_micSid.isEmpty() || !m_publisher)
        co_return QStringLiteral("no microphone is published");
    if (!track)
        co_return QStringLiteral("no microphone track");
    // The published track stays; only what feeds its source changes.
    if (m_micTrack && m_micTrack != track)
        m_micTrack->feed(nullptr);
    m_micTrack = track;
    m_micTrack->feed(m_publisher);
    co_return QString();
}

QCoro::Task<QString> FfiRoom::setMicrophoneEnabled(bool enabled)
{
    if (m_micTrackHandle == 0 || m_micSid.isEmpty())
        co_return QStringLiteral("no microphone is published");
    lk::FfiRequest request;
    request.mutable_local_track_mute()->set_track_handle(m_micTrackHandle);
    request.mutable_local_track_mute()->set_mute(!enabled);
    lk::FfiResponse response;
    // The local mute state changes only after the library has accepted the request.
    if (!m_library.request(request, response))
        co_return QStringLiteral("the microphone could not be switched");
    m_micEnabled = enabled;
    const auto found = m_local.publications.find(m_micSid);
    if (found != m_local.publications.end())
        found->muted = !enabled;
    co_return QString();
}

void FfiRoom::unpublishMicrophone()
{
    // The unpublish has to go first: it needs m_micSid, which releaseMicrophone clears.
    unpublishLocal(m_micSid, TrackSource::Microphone);
    releaseMicrophone();
}

void FfiRoom::unpublishLocal(const QString &sid, TrackSource source)
{
    if (sid.isEmpty() || m_roomHandle == 0 || m_localHandle == 0)
        return;
    // The source is recorded so the later LocalTrackUnpublished event can still name it once the
    // publication is gone.
    m_leaving.insert(sid, source);
    lk::FfiRequest request;
    auto *unpublish = request.mutable_unpublish_track();
    unpublish->set_local_participant_handle(m_localHandle);
    unpublish->set_track_sid(sid.toStdString());
    unpublish->set_stop_on_unpublish(true);
    const std::uint64_t asyncId = m_library.nextAsyncId();
    unpublish->set_request_async_id(asyncId);
    // Nobody waits for the answer; the library's callback is released when it comes.
    m_library.expect(asyncId, callbackTimeoutMs);
    lk::FfiResponse response;
    if (!m_library.request(request, response))
        m_library.forget(asyncId);
}

// Creates the source and then the track, each only while its handle is still 0, and writes each
// new handle back. If the track fails, the source handle stays set, so the next call makes only
// the track.
bool FfiRoom::makeAudioTrack(const char *name, std::uint64_t &source, std::uint64_t &track)
{
    if (source == 0) {
        lk::FfiRequest request;
        auto *newSource = request.mutable_new_audio_source();
        newSource->set_type(lk::AUDIO_SOURCE_NATIVE);
        auto *options = newSource->mutable_options();
        // The client cleans the microphone itself (echo canceller, RNNoise); system audio goes as played.
        options->set_echo_cancellation(false);
        options->set_noise_suppression(false);
        options->set_auto_gain_control(false);
        newSource->set_sample_rate(48000);
        newSource->set_num_channels(1);
        // Mono at 48 kHz with a 100 ms queue inside the library.
        newSource->set_queue_size_ms(100);
        lk::FfiResponse response;
        if (!m_library.request(request, response) || !response.has_new_audio_source())
            return false;
        source = response.new_audio_source().source().handle().id();
    }
    if (track == 0) {
        lk::FfiRequest request;
        request.mutable_create_audio_track()->set_name(name);
        request.mutable_create_audio_track()->set_source_handle(source);
        lk::FfiResponse response;
        if (!m_library.request(request, response) || !response.has_create_audio_track())
            return false;
        track = response.create_audio_track().track().handle().id();
    }
    return true;
}

// Stops the feeding track first, then clears every piece of microphone state, so the next
// publishMicrophone builds a new source and track.
void FfiRoom::releaseMicrophone()
{
    if (m_micTrack)
        m_micTrack->feed(nullptr);
    m_micTrack.reset();
    m_publisher.reset();
    if (!m_micSid.isEmpty())
        m_local.publications.remove(m_micSid);
    m_micSid.clear();
    m_micEnabled = false;
    // The track is dropped before the source it was made from.
    m_library.drop(m_micTrackHandle);
    m_micTrackHandle = 0;
    m_library.drop(m_sourceHandle);
    m_sourceHandle = 0;
}

std::uint64_t FfiRoom::microphoneFramesSent() const { return m_publisher ? m_publisher->framesSent() : 0; }

// Releases every handle the event still lists; callers remove the ones they keep beforehand.
void FfiRoom::dropRest(const FfiEvent &event)
{
    for (const std::uint64_t handle : event.ownedHandles)
        m_library.drop(handle);
}

std::unique_ptr<MediaRoom> createFfiRoom(RemoteAudioMixer &mixer, QString *error)
{
    FfiLibrary *library = FfiLibrary::instance(error);
    if (!library)
        return {};
    // The static initializer installs the frame handler once per process, however many rooms are
    // made. Video frames go to FfiRemoteVideo and all other frames to FfiRemoteStreams.
    static const bool framesRouted = [library] {
        library->setFrameHandler([](const FfiEvent &frame) {
            if (frame.kind == FfiEvent::Kind::VideoFrame)
                FfiRemoteVideo::instance().deliver(frame);
            else
                FfiRemoteStreams::instance().deliver(frame);
        });
        return true;
    }();
    (void)framesRouted;
    return std::make_unique<FfiRoom>(*library, mixer);
}

} // namespace mirvane
