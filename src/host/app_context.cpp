/*
 * Builds the application context from compiled-in build settings, the embedded client UI files and
 * the content policy for the current service addresses. It fails with a message when the UI has no
 * root view.
 */
#include "host/app_context.h"

#include "client/api/service_addresses.h"
#include "mirvane/build_settings.h"

namespace mirvane::host {

std::optional<AppContext> buildAppContext(QString *error, ClientUiFiles files)
{
    // The error pointer is optional; when it is null, the failure is reported only through the
    // empty result.
    if (!files.hasRootView()) {
        if (error)
            *error = QStringLiteral("the embedded client UI has no root view (%1)").arg(files.rootView().toString());
        return std::nullopt;
    }
    AppContext context;
    context.productName = QString::fromUtf8(build::productName);
    context.version = QString::fromUtf8(build::version);
    context.identifier = QString::fromUtf8(build::bundleIdentifier);
    context.files = std::move(files);
    context.contentPolicy = ContentPolicy::fromAddresses(ServiceAddresses::current());
    return context;
}

} // namespace mirvane::host
