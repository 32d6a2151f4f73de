#include "host/app.h"

#include "host/app_context.h"
#include "host/host.h"
#include "host/hidden_argument.h"
#include "host/large_stack_thread.h"
#include "host/links/deep_link_service.h"
#include "host/links/desktop_entry.h"
#include "host/links/link_forwarding.h"
#include "host/updater/install_layout.h"

#include <QApplication>
#include <cstdio>

namespace mirvane::host {

namespace {

constexpr std::size_t contextStackBytes = 8 * 1024 * 1024;

QStringList processArguments(int argc, char **argv)
{
    // Taken before QApplication removes the arguments it understands.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int run(int argc, char **argv)
{
    const QStringList arguments = processArguments(argc, argv);

    std::optional<AppContext> context;
    QString error;
    if (!runOnThreadWithStack(contextStackBytes, [&] { context = buildAppContext(&error); }))
        qFatal("unable to create thread with 8MiB stack");
    if (!context) {
        std::fprintf(stderr, "error while building the Mirvane application context: %s\n", qPrintable(error));
        return 101;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(context->productName);
    QApplication::setApplicationVersion(context->version);
    QApplication::setDesktopFileName(context->identifier);
    // The window only hides on close; the process ends from the tray's quit item.
    QApplication::setQuitOnLastWindowClosed(false);

    // One copy per user: two would overwrite each other's storage. A later launch hands
    // its links to the running copy (without links it asks that copy to show its window;
    // a hidden start, as at login, leaves it alone) and ends. With nobody to take over,
    // this process starts as usual.
    const QStringList startLinks = DeepLinkService::linksFromArguments(arguments);
    if (startLinks.isEmpty() && requestsHiddenStart(arguments)) {
        if (instanceIsRunning())
            return 0;
    } else if (forwardLinksToRunningInstance(startLinks)) {
        return 0;
    }
    // Registers the link scheme for this user; rewritten only when its text changed. An
    // updatable installation is started through its `current` link, which updates move.
    const auto layout = InstallLayout::ofExecutable(QCoreApplication::applicationFilePath());
    installDesktopEntry(layout ? layout->launcher() : QCoreApplication::applicationFilePath());

    // The host sets up its services (deep links, notifications, ...) before its window.
    Host host(std::move(*context));
    if (!host.start(arguments))
        qFatal("error while running Mirvane application: the host could not start");
    return app.exec();
}

} // namespace mirvane::host
