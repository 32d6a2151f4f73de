/*
 * Starts the development service. It initialises libsodium and parses options, and it exits early
 * when an update tool runs instead. It then prepares media options, starts the service and, when a
 * media port is set, starts a media server process pointed at the service's webhook. After
 * printing one handoff link per requested user on standard output, it runs the event loop until
 * SIGINT or SIGTERM and saves state before exiting.
 */
#include "auth/sessions.h"
#include "core/options.h"
#include "core/service.h"
#include "core/state_store.h"
#include "updates/update_tools.h"
#include "voice/media_server_process.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTextStream>
#include <csignal>
#include <sodium.h>

using namespace mirvane::devservice;

namespace {

QString userIdByName(Service &service, const QString &username)
{
    // Only the requested name is lower-cased, so a stored username matches only if it is already
    // lower case. The first match wins.
    const auto found = service.state().table(QStringLiteral("users")).where([&](const QJsonObject &user) {
        return user.value("username").toString() == username.toLower();
    });
    return found.isEmpty() ? QString() : found.first().value("id").toString();
}

void quitOnSignal(int)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirvane-devservice"));
    QTextStream err(stderr);
    QTextStream out(stdout);
    if (sodium_init() < 0) {
        err << "libsodium could not be initialised\n";
        return 1;
    }

    QString message;
    const auto options = parseOptions(app.arguments(), &message);
    if (!options) {
        err << message << '\n';
        // Exits with 0 when the message is usage text and with 2 for any other option error.
        return message.contains(QLatin1String("Usage:")) ? 0 : 2;
    }

    // A returned code means an update tool handled the run, so the service is not started.
    if (const auto code = runUpdateTool(*options))
        return *code;

    Options serviceOptions = *options;
    if (!prepareMediaOptions(serviceOptions, &message)) {
        err << "mirvane-devservice: " << message << '\n';
        return 1;
    }
    Service service(serviceOptions);
    if (!service.start(&message)) {
        err << "mirvane-devservice: " << message << '\n';
        return 1;
    }
    err << "mirvane-devservice listening on " << service.baseUrl() << '\n';
    err.flush();

    MediaServerProcess media;
    if (serviceOptions.mediaPort >= 0) {
        if (!media.start(serviceOptions, service.baseUrl() + QStringLiteral("/dev/media/webhook"), &message)) {
            err << "mirvane-devservice: " << message << '\n';
            return 1;
        }
        err << "media server on " << serviceOptions.livekitUrl << '\n';
        err.flush();
    }

    for (const QString &username : options->printHandoffFor) {
        const QString userId = userIdByName(service, username);
        if (userId.isEmpty()) {
            err << "mirvane-devservice: no user named " << username << '\n';
            return 1;
        }
        // Standard output carries only these lines, for the script that starts the clients.
        out << "mirvane://auth?code=" << issueHandoffCode(service, userId) << '\n';
    }
    out.flush();

    // Quitting the application makes exec return normally, so the final save below still runs
    // after a signal.
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    const int code = app.exec();
    service.state().saveNow();
    return code;
}
