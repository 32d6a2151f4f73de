// Screen share capture-to-publish cost: the X11 capture thread grabbing a 1920x1080 screen
// through shared memory, converting it to I420 and handing every frame to the media
// library's video source, at 30 and 60 frames per second. Prints the capture thread's CPU
// per frame, its share of one core, and the frame times it missed. Without a display it
// runs itself again on a virtual one (tests/support/with-xvfb.sh).
#include "client/voice/capture/x11_screen_capture.h"
#include "client/voice/ffi/ffi_library.h"
#include "client/voice/ffi/ffi_video_publisher.h"
#include "livekit_ffi.pb.h"
#include "virtual_display.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace mirvane;

namespace {

class NullSink final : public I420FrameSink {
public:
    void push(const I420Frame &) override {}
};

std::shared_ptr<I420FrameSink> publisherSink(std::uint64_t *sourceHandle)
{
    FfiLibrary *library = FfiLibrary::instance();
    if (!library)
        return std::make_shared<NullSink>();
    livekit::proto::FfiRequest request;
    auto *source = request.mutable_new_video_source();
    source->set_type(livekit::proto::VIDEO_SOURCE_NATIVE);
    source->mutable_resolution()->set_width(1920);
    source->mutable_resolution()->set_height(1080);
    source->set_is_screencast(true);
    livekit::proto::FfiResponse response;
    if (!library->request(request, response) || !response.has_new_video_source())
        return std::make_shared<NullSink>();
    *sourceHandle = response.new_video_source().source().handle().id();
    return std::make_shared<FfiVideoPublisher>(*library, *sourceHandle);
}

void measure(int frameRate, std::chrono::seconds length)
{
    std::uint64_t sourceHandle = 0;
    const std::shared_ptr<I420FrameSink> sink = publisherSink(&sourceHandle);
    X11ScreenCapture::Options options;
    options.area = QRect(0, 0, 1920, 1080);
    options.bounds = QSize(1920, 1080);
    options.frameRate = frameRate;
    X11ScreenCapture capture(options, sink, {});
    QString error;
    if (!capture.start(&error)) {
        std::printf("screen capture 1080p%d: not measured (%s)\n", frameRate, qPrintable(error));
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    QThread::sleep(std::uint64_t(length.count()));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const X11ScreenCapture::Stats stats = capture.stats();
    capture.stop();
    if (sourceHandle != 0)
        FfiLibrary::instance()->drop(sourceHandle);
    const double perFrameMs = stats.frames ? double(stats.cpuNs) / 1e6 / double(stats.frames) : 0;
    std::printf("screen capture 1080p%d cpu per frame: %.2f ms\n", frameRate, perFrameMs);
    std::printf("screen capture 1080p%d cpu of one core: %.1f %%\n", frameRate, double(stats.cpuNs) / 1e9 / wall * 100);
    std::printf("screen capture 1080p%d frames: %llu of %.0f\n", frameRate, (unsigned long long)stats.frames, wall * frameRate);
    std::printf("screen capture 1080p%d frames dropped: %llu\n", frameRate, (unsigned long long)stats.dropped);
    std::printf("screen capture 1080p%d handed to the library: %s\n", frameRate, sourceHandle ? "yes" : "no (library missing)");
}

} // namespace

int main(int argc, char **argv)
{
    if (!bench::ensureDisplay(argv))
        return 1;
    QCoreApplication app(argc, argv);
    if (!X11ScreenCapture::available()) {
        std::printf("screen capture: not measured (no X11 display with shared memory)\n");
        return 0;
    }
    measure(30, std::chrono::seconds(5));
    measure(60, std::chrono::seconds(5));
    return 0;
}
