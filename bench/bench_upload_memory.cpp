// Uploading a 25 MiB file to the development service's storage the way the composer does
// (a presigned form streamed from the file's path): the throughput, and how far the
// process's resident memory rises above what it held just before. Runs
// build/mirvane-devservice as a child process. Prints "name: value unit" lines.
#include "client/api/presigned_upload.h"
#include "client/realtime/live_service.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace mirvane;

namespace {

// 26214400 is 25 × 1024 × 1024, which is why the throughput line divides 25.0 by the seconds to
// get MiB/s.
constexpr qint64 kFileSize = 26214400; // the largest file a message may carry

// VmRSS of this process in kB.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:    12345 kB" becomes "12345 kB" after mid(6) and trimming, and its
    // first token gives 12345. The function returns -1 if the file cannot be read or has no such
    // line.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Writes size bytes in 1 MiB chunks and truncates the last one, so size 4096 becomes a single
// 4096-byte write. The fixed seed makes the contents the same every run. Returns false on an open
// or write failure.
bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(25);
    for (qint64 written = 0; written < size; written += chunk.size()) {
        // chunk.size() / 4 32-bit values fill the whole 1 MiB buffer.
        random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk.constData(), std::min<qint64>(chunk.size(), size - written)) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set to the directory above the one holding this executable, before the service object is
    // created.
    qputenv("MIRVANE_BUILD_DIR", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath().toUtf8());
    test::LiveService live;
    const QString token = live.signIn(QStringLiteral("mira")).value(QStringLiteral("accessToken")).toString();
    QString channelId;
    // Keeps the first text channel found across all servers; once channelId is set, later channels
    // are ignored.
    for (const QJsonValue &server : live.request("GET", QStringLiteral("/api/servers"), {}, token).array()) {
        const QString serverId = server[QStringLiteral("id")].toString();
        for (const QJsonValue &channel :
             live.request("GET", QStringLiteral("/api/servers/%1/channels").arg(serverId), {}, token).array())
            if (channelId.isEmpty() && channel[QStringLiteral("type")].toString() == u"text")
                channelId = channel[QStringLiteral("id")].toString();
    }
    // An empty token means the sign-in reply had no accessToken.
    if (token.isEmpty() || channelId.isEmpty()) {
        std::fprintf(stderr, "bench_upload_memory: no demo user or channel\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    if (!writeRandomFile(path, kFileSize))
        return 1;
    QNetworkAccessManager network;
    const auto sessionFor = [&](qint64 size) {
        const QJsonObject body{{QStringLiteral("fileName"), QStringLiteral("big.bin")},
                               {QStringLiteral("contentType"), QStringLiteral("application/octet-stream")},
                               {QStringLiteral("size"), double(size)}};
        return readUploadSession(
            live.request("POST", QStringLiteral("/api/channels/%1/messages/attachments/upload-session").arg(channelId),
                         body, token)
                .object());
    };

    // One small upload first, so the network stack's own buffers are already in place.
    const QString small = dir.filePath(QStringLiteral("small.bin"));
    if (!writeRandomFile(small, 4096))
        return 1;
    const std::optional<UploadSession> warm = sessionFor(4096);
    // A timeout turns into "timeout", and a finished upload yields a message only when it failed.
    // Either way, a non-empty result means the warm-up failed.
    if (!warm || test::awaitTask(uploadViaPresignedPost(network, *warm, small, QStringLiteral("small.bin")), 20000)
                     .value_or(QStringLiteral("timeout")))
        return 1;

    const std::optional<UploadSession> session = sessionFor(kFileSize);
    if (!session) {
        std::fprintf(stderr, "bench_upload_memory: no upload session for 25 MiB\n");
        return 1;
    }
    // Read after the session request and the warm-up, so the growth covers only the large upload.
    const qint64 before = residentKb();
    qint64 peak = before;
    QTimer sampler;
    // Timer events sample the resident size every 5 ms and keep the maximum, so samples are taken
    // only while the event loop runs during the wait. The peak is checked once more after the
    // sampler stops.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKb()); });
    sampler.start(5);
    QElapsedTimer timer;
    timer.start();
    const auto outcome = test::awaitTask(uploadViaPresignedPost(network, *session, path, QStringLiteral("big.bin")), 120000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    sampler.stop();
    peak = std::max(peak, residentKb());
    // An empty outcome means the upload timed out; a held message means it failed.
    if (!outcome || *outcome) {
        std::fprintf(stderr, "bench_upload_memory: the upload failed: %s\n",
                     qPrintable(outcome ? **outcome : QStringLiteral("timeout")));
        return 1;
    }
    // The stored object has every byte.
    qint64 stored = -1;
    // Keeps the largest stored file. The 4096-byte warm-up object cannot reach kFileSize, and
    // stored stays -1 if the folder holds no files.
    for (QDirIterator it(live.objectsFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo info(it.next());
        stored = std::max(stored, info.size());
    }
    if (stored != kFileSize) {
        std::fprintf(stderr, "bench_upload_memory: stored %lld bytes\n", static_cast<long long>(stored));
        return 1;
    }
    std::printf("upload_25mib_seconds: %.2f s\n", seconds);
    std::printf("upload_25mib_throughput: %.1f MiB/s\n", 25.0 / seconds);
    // Both values are in kB, so dividing by 1024 gives MiB.
    std::printf("upload_25mib_resident_growth: %.1f MiB\n", double(peak - before) / 1024.0);
    return 0;
}
