// The viewer's cost of a remote 1080p30 screen share: a LiveKit Node SDK participant on the
// local media server publishes generated 1920x1080 frames at 30 a second as its screen
// share; our room receives it and draws it through a `ScreenShareVideo` item in a Qt Quick
// window (software renderer). Prints the process CPU (the library's decode and RGBA
// conversion, our copy, the upload and the drawing) as a share of one core over 10 s of
// steady viewing, the idle baseline (connected, nothing watched) measured the same way,
// the frames received and drawn, and the threads the time went to. Without a display it
// runs itself again on a virtual one (tests/support/with-xvfb.sh).
#include "client/views/screen_share_video_item.h"
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_remote_video.h"
#include "client/voice/ffi/ffi_room.h"
#include "client/voice/media_peer.h"
#include "support/await_task.h"
#include "virtual_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMap>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

using namespace mirvane;
using namespace mirvane::testing;

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// CPU seconds of this process's threads, summed by thread name.
QMap<QString, double> threadCpuSeconds()
{
    QMap<QString, double> byName;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QString name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        // After the name: state is field 0, utime 11, stime 12.
        byName[name] += (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return byName;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Span {
    double seconds = 0;
    double cpu = 0;
    QMap<QString, double> threads;
};

template<typename During>
Span measure(int ms, During during)
{
    const QMap<QString, double> threadsBefore = threadCpuSeconds();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    during(ms);
    Span span;
    span.seconds = double(wall.nsecsElapsed()) / 1e9;
    span.cpu = processCpuSeconds() - cpuBefore;
    const QMap<QString, double> threadsAfter = threadCpuSeconds();
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it)
        span.threads[it.key()] = it.value() - threadsBefore.value(it.key());
    return span;
}

int fail(const char *why)
{
    std::printf("screen share viewer: not measured (%s)\n", why);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!bench::ensureDisplay(argv))
        return 1;
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    setenv("MIRVANE_SOURCE_DIR", MIRVANE_SOURCE_DIR, 0);
    QGuiApplication app(argc, argv);

    MediaPeer peer;
    if (peer.url().isEmpty())
        return fail("the media server did not start");
    RemoteAudioMixer mixer;
    QString error;
    std::unique_ptr<MediaRoom> room = createFfiRoom(mixer, &error);
    if (!room)
        return fail("no media library");
    const auto joined = test::awaitTask(room->connectTo(peer.url(), peer.token()), 20000);
    if (!joined || !joined->isEmpty())
        return fail("the room did not connect");
    if (!peer.command({{QStringLiteral("cmd"), QStringLiteral("join")}, {QStringLiteral("tone"), 0}})
             .value(QStringLiteral("joined"))
             .toBool())
        return fail("the participant did not join");

    // The stage as a 1280x720 window would show it.
    QQuickWindow window;
    window.resize(1280, 720);
    ScreenShareVideoItem item(window.contentItem());
    item.setSize(QSizeF(1280, 720));
    window.show();
    int drawn = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&drawn] { ++drawn; });
    runFor(1000);

    const Span idle = measure(5000, runFor);

    item.setRoom(room.get());
    item.setUserId(QStringLiteral("peer"));
    const QJsonObject shared = peer.command({{QStringLiteral("cmd"), QStringLiteral("share")},
                                             {QStringLiteral("width"), 1920},
                                             {QStringLiteral("height"), 1080},
                                             {QStringLiteral("fps"), 30},
                                             {QStringLiteral("moving"), true}});
    if (!shared.contains(QStringLiteral("shared")))
        return fail("the participant could not share");
    QElapsedTimer waiting;
    waiting.start();
    while (!item.hasFrame() && waiting.elapsed() < 15000)
        runFor(100);
    if (!item.hasFrame())
        return fail("no frame arrived");
    runFor(3000); // the encoder ramps up to the full size and rate

    const std::uint64_t receivedBefore = FfiRemoteVideo::instance().framesDelivered();
    const int drawnBefore = drawn;
    const Span watching = measure(10000, runFor);
    const std::uint64_t received = FfiRemoteVideo::instance().framesDelivered() - receivedBefore;
    const int shown = drawn - drawnBefore;

    const double idleCore = idle.cpu / idle.seconds * 100;
    const double watchingCore = watching.cpu / watching.seconds * 100;
    std::printf("screen share viewer frame size: %dx%d\n", item.frameSize().width(), item.frameSize().height());
    std::printf("screen share viewer idle cpu of one core: %.1f %%\n", idleCore);
    std::printf("screen share viewer watching cpu of one core: %.1f %%\n", watchingCore);
    std::printf("screen share viewer cpu of one core over idle: %.1f %%\n", watchingCore - idleCore);
    std::printf("screen share viewer frames received: %llu in %.1f s (%.1f per second)\n", (unsigned long long)received,
                watching.seconds, double(received) / watching.seconds);
    std::printf("screen share viewer frames drawn: %d (%.1f per second)\n", shown, double(shown) / watching.seconds);
    // On a busy machine the participant's encoder may not keep up with 30 a second: the
    // cost per frame tells what a full 30 would take.
    if (received > 0) {
        const double perFrameMs = (watching.cpu - idle.cpu / idle.seconds * watching.seconds) * 1e3 / double(received);
        std::printf("screen share viewer cpu per frame received over idle: %.2f ms (at 30 a second: %.1f %% of one core)\n",
                    perFrameMs, perFrameMs * 30 / 10);
    }
    // Where the time went, by thread, over idle.
    QList<QPair<double, QString>> threads;
    for (auto it = watching.threads.cbegin(); it != watching.threads.cend(); ++it) {
        const double over = it.value() / watching.seconds - idle.threads.value(it.key()) / idle.seconds;
        threads.append({over * 100, it.key()});
    }
    std::sort(threads.begin(), threads.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < std::min<qsizetype>(6, threads.size()); ++i)
        std::printf("screen share viewer thread %s: %.1f %% of one core\n", qPrintable(threads[i].second), threads[i].first);

    peer.command({{QStringLiteral("cmd"), QStringLiteral("unshare")}});
    item.setRoom(nullptr);
    room->disconnectFrom();
    return 0;
}
