// The screen share of FfiRoom: the local capture and its publication, and remote video.
#include "client/voice/ffi/ffi_room.h"

#include "client/voice/capture/capture_size.h"
#include "client/voice/capture/local_share_preview.h"
#include "client/voice/capture/wayland/wayland_screen_share.h"
#include "client/voice/capture/x11_screen_capture.h"
#include "client/voice/ffi/ffi_audio_publisher.h"
#include "client/voice/ffi/ffi_library.h"
#include "client/voice/ffi/ffi_remote_video.h"
#include "client/voice/ffi/ffi_video_publisher.h"
#include "livekit_ffi.pb.h"

#include <QCoroFuture>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace mirvane {

namespace lk = livekit::proto;

namespace {

// The wait in milliseconds given to `expect` for each publish answer, for both the video and the
// share audio.
constexpr int publishTimeoutMs = 20000;

// A screen's area on the root window, in device pixels; empty when there is no such screen.
QRect screenArea(const QString &name)
{
    // `QGuiApplication::screens` needs a GUI application. Without one the area stays empty, and
    // the caller reports that as a missing screen.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            // Geometry is in logical pixels and is scaled per coordinate. For example, a screen at
            // (1920,0) of size 1280x720 with ratio 1.5 becomes (2880,0) of size 1920x1080.
            const qreal ratio = screen->devicePixelRatio();
            const QRect geometry = screen->geometry();
            return QRect(qRound(geometry.x() * ratio), qRound(geometry.y() * ratio), qRound(geometry.width() * ratio),
                         qRound(geometry.height() * ratio));
        }
    }
    return {};
}

lk::DegradationPreference degradationFor(const QString &contentHint)
{
    // Motion keeps its frame rate; detail and text keep their sharpness.
    if (contentHint == QLatin1String("motion"))
        return lk::DEGRADATION_PREFERENCE_MAINTAIN_FRAMERATE;
    if (contentHint == QLatin1String("detail") || contentHint == QLatin1String("text"))
        return lk::DEGRADATION_PREFERENCE_MAINTAIN_RESOLUTION;
    // Any other hint, the empty one included, leaves the trade-off to the library.
    return lk::DEGRADATION_PREFERENCE_BALANCED;
}

} // namespace

bool FfiRoom::canCaptureDisplay() const
{
    // In a Wayland session only the portal decides. Everywhere else it is the X11 capture's
    // availability.
    return WaylandScreenShare::inSession() ? WaylandScreenShare::portalOffered() : X11ScreenCapture::available();
}

bool FfiRoom::picksOwnSource() const { return WaylandScreenShare::inSession(); }

// The surface is reported only once the publication has a sid, so a start that is still waiting
// reports nothing.
QString FfiRoom::localScreenShareSurface() const { return m_screenSid.isEmpty() ? QString() : m_screenSurface; }

std::uint64_t FfiRoom::screenShareFramesSent() const { return m_videoPublisher ? m_videoPublisher->framesSent() : 0; }

bool FfiRoom::isScreenCaptureRunning() const
{
    // Either backend counts, whichever this share was started with.
    return (m_capture && m_capture->running()) || (m_portalShare && m_portalShare->running());
}

QCoro::Task<QString> FfiRoom::setScreenShareEnabled(bool enabled, ScreenShareCapture capture, ScreenSharePublish publish)
{
    // Turning the share off always succeeds, even when nothing was running.
    if (!enabled) {
        stopScreenShare();
        co_return QString();
    }
    if (m_roomHandle == 0 || m_localHandle == 0)
        co_return QStringLiteral("not connected");
    if (!canCaptureDisplay())
        co_return QStringLiteral("unsupported");
    // A running share is replaced (new source, size or rate).
    stopScreenShare();
    // `stopScreenShare` has just bumped the generation through `releaseScreenShare`. So this value
    // is current, and every check against it after an await tells whether a stop or a newer start
    // came in between.
    const int generation = m_screenGeneration;

    X11ScreenCapture::Options options;
    options.bounds = QSize(capture.width, capture.height);
    options.frameRate = capture.frameRate;
    QString surface;
    // The room can be destroyed during any co_await, so `self` is tested before `this` is touched
    // again.
    QPointer<FfiRoom> self(this);
    const bool portal = WaylandScreenShare::inSession();
    if (portal) {
        // The portal's own picker chooses; ours was skipped.
        m_portalShare = new WaylandScreenShare();
        // `releaseScreenShare` can delete the portal object while `choose` is still pending, so it
        // is watched separately.
        QPointer<WaylandScreenShare> share(m_portalShare);
        const QString chosen = co_await share->choose();
        if (!self)
            co_return QStringLiteral("the room was closed");
        if (generation != m_screenGeneration || !share)
            co_return QStringLiteral("the screen share was stopped");
        // A non-empty answer from the picker is handed back unchanged as the error. Releasing
        // first also bumps the generation and drops the portal object.
        if (!chosen.isEmpty()) {
            releaseScreenShare();
            co_return chosen;
        }
        surface = share->surface();
    } else if (capture.source.kind == ScreenSource::Kind::Window) {
        bool ok = false;
        // Window ids are decimal. Text that is not a number, and the id 0, are both refused.
        options.window = capture.source.id.toUInt(&ok, 10);
        if (!ok || options.window == 0)
            co_return QStringLiteral("the window is not there");
        surface = QStringLiteral("window");
    } else {
        options.area = screenArea(capture.source.id);
        if (options.area.isEmpty())
            co_return QStringLiteral("the screen is not there");
        surface = QStringLiteral("monitor");
    }
    // Below 2 pixels, the halved chroma planes of an I420 frame would be empty.
    if (options.bounds.width() < 2 || options.bounds.height() < 2)
        co_return QStringLiteral("the capture size is not valid");

    {
        lk::FfiRequest request;
        auto *source = request.mutable_new_video_source();
        source->set_type(lk::VIDEO_SOURCE_NATIVE);
        source->mutable_resolution()->set_width(std::uint32_t(capture.width));
        source->mutable_resolution()->set_height(std::uint32_t(capture.height));
        source->set_is_screencast(true);
        lk::FfiResponse response;
        if (!m_library.request(request, response) || !response.has_new_video_source())
            co_return QStringLiteral("the screen share source could not be made");
        // From here on the source handle belongs to the room, and `releaseScreenShare` drops it.
        m_videoSourceHandle = response.new_video_source().source().handle().id();
    }
    {
        lk::FfiRequest request;
        request.mutable_create_video_track()->set_name("screen");
        request.mutable_create_video_track()->set_source_handle(m_videoSourceHandle);
        lk::FfiResponse response;
        if (!m_library.request(request, response) || !response.has_create_video_track()) {
            // Releasing drops the source made just above and makes this start stale.
            releaseScreenShare();
            co_return QStringLiteral("the screen share track could not be made");
        }
        m_videoTrackHandle = response.create_video_track().track().handle().id();
    }

    // Frames flow before the publication, so the first ones are there when it is announced.
    m_videoPublisher = std::make_shared<FfiVideoPublisher>(m_library, m_videoSourceHandle);
    m_preview = std::make_shared<LocalSharePreview>();
    // A preview sink attached earlier under the local identity is picked up here. Later attaches
    // reach it through `m_preview`.
    m_preview->setSink(m_videoSinks.value(AudioKey(m_local.identity, int(TrackSource::ScreenShare))));
    // Every captured frame goes to both the publisher and the preview.
    auto frames = std::make_shared<I420FrameTee>(m_videoPublisher, m_preview);
    // Runs on the capture thread, so it only queues `onCaptureEnded` to the client thread. The
    // copied generation lets a late end of a replaced share be ignored there.
    const auto onEnded = [self, generation] {
        // Capture thread: only posts; the room is still there while its capture runs.
        QMetaObject::invokeMethod(
            self.data(), [self, generation] { if (self) self->onCaptureEnded(generation); }, Qt::QueuedConnection);
    };
    QString error;
    bool capturing = false;
    if (portal) {
        capturing = m_portalShare->start(options.bounds, options.frameRate, frames, onEnded, &error);
    } else {
        m_capture = std::make_unique<X11ScreenCapture>(options, frames, onEnded);
        capturing = m_capture->start(&error);
    }
    if (!capturing) {
        // The backend filled `error`. Everything made so far is released, and the generation moves
        // on.
        releaseScreenShare();
        co_return error;
    }

    lk::FfiRequest request;
    auto *publishTrack = request.mutable_publish_track();
    publishTrack->set_local_participant_handle(m_localHandle);
    publishTrack->set_track_handle(m_videoTrackHandle);
    auto *trackOptions = publishTrack->mutable_options();
    trackOptions->set_source(lk::SOURCE_SCREENSHARE);
    trackOptions->set_simulcast(false);
    // A negative bitrate is clamped to 0 before the unsigned cast. For example, -1 becomes 0
    // instead of wrapping to 2^64-1.
    trackOptions->mutable_video_encoding()->set_max_bitrate(std::uint64_t(std::max(0, publish.maxBitrate)));
    trackOptions->mutable_video_encoding()->set_max_framerate(double(publish.maxFramerate));
    trackOptions->set_degradation_preference(degradationFor(capture.contentHint));
    const std::uint64_t asyncId = m_library.nextAsyncId();
    publishTrack->set_request_async_id(asyncId);
    // The answer is expected before the request goes out, so an answer that arrives at once still
    // finds its waiter.
    QFuture<FfiEvent> answer = m_library.expect(asyncId, publishTimeoutMs);
    lk::FfiResponse response;
    if (!m_library.request(request, response))
        m_library.forget(asyncId);

    const FfiEvent event = co_await answer;
    // This uses the library instance instead of `m_library`, because this code runs before `self`
    // is checked and `this` may already be gone.
    FfiLibrary *library = FfiLibrary::instance();
    if (library) {
        for (const std::uint64_t handle : event.ownedHandles)
            library->drop(handle); // the publication is known by its sid
    }
    if (!self)
        co_return QStringLiteral("the room was closed");
    // The generation moved on while waiting. A publication that succeeded anyway is taken down by
    // its sid, and the newer state is left as it is.
    if (generation != m_screenGeneration) {
        // Stopped or replaced meanwhile: a publication that came through anyway goes again.
        if (event.error.isEmpty())
            unpublishLocal(event.publication.sid, TrackSource::ScreenShare);
        co_return QStringLiteral("the screen share was stopped");
    }
    if (!event.error.isEmpty()) {
        releaseScreenShare();
        co_return event.error;
    }
    if (!(m_capture && m_capture->running()) && !(m_portalShare && m_portalShare->running())) {
        // The window went while publishing.
        m_screenSid = event.publication.sid;
        stopScreenShare();
        co_return QStringLiteral("the window is not there");
    }
    m_screenSid = event.publication.sid;
    m_screenSurface = surface;
    // For a local track, `subscribed` means published. The publication has no remote track, no
    // stream and no mixer slot.
    m_local.publications.insert(m_screenSid, Publication{m_screenSid, TrackSource::ScreenShare, false, false, true, 0, 0, -1});
    // The room's event for this sid came before the answer and was held back, so the signal goes
    // out now.
    if (m_publishedEarly.remove(m_screenSid))
        emit localTrackPublished(TrackSource::ScreenShare);
    if (capture.includeAudio)
        co_await publishShareAudio(generation);
    co_return QString();
}

QCoro::Task<void> FfiRoom::publishShareAudio(int generation)
{
    // No source function, or a null track, means the share goes on silently.
    LocalAudioTrackPtr track = m_systemAudioSource ? m_systemAudioSource() : nullptr;
    if (!track)
        co_return; // no monitor source here: the share goes without audio
    if (!makeAudioTrack("screen audio", m_shareAudioSourceHandle, m_shareAudioTrackHandle)) {
        // Nothing else holds the track, so it is stopped. `releaseShareAudio` drops whichever
        // handles `makeAudioTrack` did create.
        track->stop();
        releaseShareAudio();
        co_return;
    }
    m_shareAudioTrack = track;
    m_shareAudioPublisher = std::make_shared<FfiAudioPublisher>(m_library, m_shareAudioSourceHandle);
    // Like the video, audio flows into the source before the publication is announced.
    m_shareAudioTrack->feed(m_shareAudioPublisher);

    lk::FfiRequest request;
    auto *publishTrack = request.mutable_publish_track();
    publishTrack->set_local_participant_handle(m_localHandle);
    publishTrack->set_track_handle(m_shareAudioTrackHandle);
    publishTrack->mutable_options()->set_source(lk::SOURCE_SCREENSHARE_AUDIO);
    // Discontinuous transmission is off, so silence keeps being sent. Redundant audio encoding is
    // on.
    publishTrack->mutable_options()->set_dtx(false);
    publishTrack->mutable_options()->set_red(true);
    const std::uint64_t asyncId = m_library.nextAsyncId();
    publishTrack->set_request_async_id(asyncId);
    QFuture<FfiEvent> answer = m_library.expect(asyncId, publishTimeoutMs);
    lk::FfiResponse response;
    if (!m_library.request(request, response))
        m_library.forget(asyncId);
    QPointer<FfiRoom> self(this);
    const FfiEvent event = co_await answer;
    // As with the video, handles are dropped through the instance, because the room may be gone.
    if (FfiLibrary *library = FfiLibrary::instance()) {
        for (const std::uint64_t handle : event.ownedHandles)
            library->drop(handle);
    }
    if (!self)
        co_return;
    if (generation != m_screenGeneration || !event.error.isEmpty()) {
        // The share stopped meanwhile (its release took the audio down) or the audio was refused.
        if (!event.error.isEmpty())
            qWarning().noquote() << "[voice] screen share audio not published:" << event.error;
        // On a stale generation the share's release has already taken the audio down. Releasing
        // again here could hit a newer share's audio.
        if (generation == m_screenGeneration)
            releaseShareAudio();
        co_return;
    }
    m_shareAudioSid = event.publication.sid;
    // The publication is recorded as audio, not muted, published, and without handles or a slot.
    m_local.publications.insert(m_shareAudioSid,
                                Publication{m_shareAudioSid, TrackSource::ScreenShareAudio, true, false, true, 0, 0, -1});
    if (m_publishedEarly.remove(m_shareAudioSid))
        emit localTrackPublished(TrackSource::ScreenShareAudio);
}

void FfiRoom::releaseShareAudio()
{
    if (m_shareAudioTrack) {
        // Feeding stops before the publisher is released, so the capture no longer pushes into it.
        m_shareAudioTrack->feed(nullptr);
        m_shareAudioTrack->stop();
    }
    m_shareAudioTrack.reset();
    m_shareAudioPublisher.reset();
    if (!m_shareAudioSid.isEmpty())
        m_local.publications.remove(m_shareAudioSid);
    m_shareAudioSid.clear();
    m_library.drop(m_shareAudioTrackHandle);
    m_shareAudioTrackHandle = 0;
    m_library.drop(m_shareAudioSourceHandle);
    m_shareAudioSourceHandle = 0;
}

void FfiRoom::onCaptureEnded(int generation)
{
    // An end from a replaced or stopped share must not stop the current one.
    if (generation != m_screenGeneration)
        return;
    stopScreenShare();
}

void FfiRoom::stopScreenShare()
{
    // The audio goes down before the video. Both are released afterwards in one place.
    unpublishLocal(m_shareAudioSid, TrackSource::ScreenShareAudio);
    unpublishLocal(m_screenSid, TrackSource::ScreenShare);
    releaseScreenShare();
}

void FfiRoom::releaseScreenShare()
{
    // Every path that ends a share passes through here, which is what makes any pending start see
    // a mismatch.
    ++m_screenGeneration; // a start still waiting for its answer is stale now (also on disconnect)
    releaseShareAudio();
    // The capture thread ends first: nothing feeds the source once it is dropped.
    if (m_capture)
        m_capture->stop();
    m_capture.reset();
    if (m_portalShare) {
        // Closes the portal session; a start still waiting on the portal sees it as stale.
        m_portalShare->stop();
        m_portalShare->deleteLater();
        m_portalShare = nullptr;
    }
    m_videoPublisher.reset();
    // The frame tee may still share the preview, so its sink is cleared explicitly instead of
    // relying on its destruction.
    if (m_preview)
        m_preview->setSink(nullptr);
    m_preview.reset();
    if (!m_screenSid.isEmpty())
        m_local.publications.remove(m_screenSid);
    m_screenSid.clear();
    m_screenSurface.clear();
    m_library.drop(m_videoTrackHandle);
    m_videoTrackHandle = 0;
    m_library.drop(m_videoSourceHandle);
    m_videoSourceHandle = 0;
}

void FfiRoom::attachVideo(const QString &identity, TrackSource source, VideoFrameSinkPtr sink)
{
    const AudioKey key(identity, int(source));
    // A null sink means detach.
    if (!sink) {
        detachVideo(identity, source);
        return;
    }
    // For the local identity the sink is only stored. Only a screen-share sink reaches the running
    // preview at once.
    if (isLocalIdentity(identity)) {
        m_videoSinks.insert(key, sink);
        if (source == TrackSource::ScreenShare && m_preview)
            m_preview->setSink(sink);
        return;
    }
    const auto found = m_remotes.find(identity);
    if (found != m_remotes.end()) {
        for (Publication &publication : found->publications) {
            if (!publication.isAudio && publication.source == source)
                closeStream(publication); // a new sink gets a stream of its own
        }
    }
    m_videoSinks.insert(key, sink);
    // The sink of a participant who is not in the room yet is kept. `openVideoStream` finds it
    // later by identity and source.
    if (found == m_remotes.end())
        return;
    for (Publication &publication : found->publications) {
        // Only subscribed publications have a remote track to stream from.
        if (!publication.isAudio && publication.source == source && publication.subscribed)
            openVideoStream(identity, publication);
    }
}

void FfiRoom::detachVideo(const QString &identity, TrackSource source)
{
    m_videoSinks.remove(AudioKey(identity, int(source)));
    // The local identity has no remote streams, only the preview's sink.
    if (isLocalIdentity(identity)) {
        if (source == TrackSource::ScreenShare && m_preview)
            m_preview->setSink(nullptr);
        return;
    }
    const auto found = m_remotes.find(identity);
    if (found == m_remotes.end())
        return;
    for (Publication &publication : found->publications) {
        if (!publication.isAudio && publication.source == source)
            closeStream(publication);
    }
}

void FfiRoom::openVideoStream(const QString &identity, Publication &publication)
{
    const VideoFrameSinkPtr sink = m_videoSinks.value(AudioKey(identity, int(publication.source)));
    // A stream is opened only with a sink, no open stream and a subscribed track. This makes
    // repeated calls harmless.
    if (!sink || publication.streamHandle != 0 || publication.trackHandle == 0)
        return;
    lk::FfiRequest request;
    auto *stream = request.mutable_new_video_stream();
    stream->set_track_handle(publication.trackHandle);
    stream->set_type(lk::VIDEO_STREAM_NATIVE);
    // No format asked: the decoder's own I420 buffer comes as it is, and we scale its
    // planes before converting only the pixels drawn (FfiRemoteVideo).
    lk::FfiResponse response;
    if (!m_library.request(request, response) || !response.has_new_video_stream())
        return;
    publication.streamHandle = response.new_video_stream().stream().handle().id();
    // The remote video side delivers this stream's frames to the sink until `closeStream`.
    FfiRemoteVideo::instance().add(publication.streamHandle, sink);
}

} // namespace mirvane
