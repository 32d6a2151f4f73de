// From a handoff link to the first server's structure in the stores, against the development
// service with the demo seed on loopback, and the resident memory of the program once the
// demo workspace is loaded. Prints "name: value unit" lines.
#include "client/client_layer.h"
#include "client/session/key_value_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace mirvane;

namespace {

constexpr int kRuns = 7;

QString buildDir()
{
    // build/bench/bench_x: the programs are one folder up.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The service with a fresh demo state, printing one handoff link for mira.
struct Service {
    QProcess process;
    QString link;

    bool start(quint16 port)
    {
        process.start(buildDir() + QStringLiteral("/mirvane-devservice"),
                      {QStringLiteral("--seed"), QStringLiteral("demo"), QStringLiteral("--port"), QString::number(port),
                       QStringLiteral("--print-handoff"), QStringLiteral("mira")});
        if (!process.waitForStarted())
            return false;
        QByteArray out;
        if (!waitFor([&] { return (out += process.readAllStandardOutput()).contains('\n'); }, 15000))
            return false;
        link = QString::fromUtf8(out).trimmed();
        return true;
    }

    ~Service()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : 0;
}

// One client layer signing in with the link; milliseconds from the start of the exchange
// (the session is loaded and the start links are taken up at once) to the first server's
// structure stored. Negative on failure.
double handoffToFirstServer(const QString &link)
{
    MemoryKeyValueStorage persistent, perRun;
    ClientLayerSetup setup;
    setup.persistentStorage = &persistent;
    setup.runStorage = &perRun;
    setup.startLinks = {link};
    QElapsedTimer timer;
    double elapsed = -1;
    bool failed = false;
    ClientLayer layer(std::move(setup));
    QObject::connect(&layer, &ClientLayer::stageReached, [&](const QString &stage) {
        if (stage == QLatin1String("session-loaded"))
            timer.start();
        else if (stage == QLatin1String("server-loaded") && elapsed < 0)
            elapsed = timer.nsecsElapsed() / 1e6;
        else if (stage == QLatin1String("workspace-ready") && elapsed < 0)
            failed = true;
    });
    if (!waitFor([&] { return elapsed >= 0 || failed; }, 20000))
        return -1;
    return elapsed;
}

// The real program, offscreen, until its workspace is loaded; its resident memory then.
long programResidentKiB(const QString &baseUrl, const QString &link)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIRVANE_SERVICE_URL"), baseUrl);
    env.insert(QStringLiteral("MIRVANE_WEBSITE_URL"), baseUrl);
    env.insert(QStringLiteral("MIRVANE_TRACE_STAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString home = QDir::temp().filePath(QStringLiteral("mirvane-bench-%1").arg(QCoreApplication::applicationPid()));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    app.setProcessEnvironment(env);
    app.start(buildDir() + QStringLiteral("/mirvane"), {link});
    QByteArray err;
    const bool ready = waitFor([&] {
        return (err += app.readAllStandardError()).contains("mirvane: stage workspace-ready") ||
               app.state() == QProcess::NotRunning;
    }, 30000);
    long kib = 0;
    if (ready && app.state() == QProcess::Running) {
        waitFor([] { return false; }, 1000); // let the remaining loads settle
        kib = residentKiB(app.processId());
    }
    app.terminate();
    if (!app.waitForFinished(5000))
        app.kill();
    QDir(home).removeRecursively();
    return kib;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const quint16 port = freePort();
    const QString baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The address is read once per process: the service comes back on the same port each run.
    qputenv("MIRVANE_SERVICE_URL", baseUrl.toUtf8());
    qputenv("MIRVANE_WEBSITE_URL", baseUrl.toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // tokens in memory: no secret service in the way

    QList<double> times;
    for (int run = 0; run < kRuns; ++run) {
        Service service;
        if (!service.start(port)) {
            std::fprintf(stderr, "bench_handoff_workspace: the development service did not start\n");
            return 1;
        }
        const double ms = handoffToFirstServer(service.link);
        if (ms < 0) {
            std::fprintf(stderr, "bench_handoff_workspace: the first server was not loaded\n");
            return 1;
        }
        if (run > 0) // the first run warms up the process
            times << ms;
    }
    std::printf("handoff to first server stored (median of %lld): %.1f ms\n", static_cast<long long>(times.size()),
                median(times));
    std::printf("handoff to first server stored (worst): %.1f ms\n", *std::max_element(times.begin(), times.end()));

    Service service;
    if (!service.start(port))
        return 1;
    const long kib = programResidentKiB(baseUrl, service.link);
    if (kib <= 0) {
        std::fprintf(stderr, "bench_handoff_workspace: the program did not reach its workspace\n");
        return 1;
    }
    std::printf("program resident memory with the demo workspace loaded: %.1f MiB\n", kib / 1024.0);
    std::fflush(stdout);
    return 0;
}
