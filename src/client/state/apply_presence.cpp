#include "client/state/apply_presence.h"

#include "client/api/rest_transport.h"
#include "client/i18n/api_error_message.h"
#include "client/state/presence.h"
#include "client/state/presence_preference_store.h"

#include <QJsonObject>

namespace mirvane {

QCoro::Task<void> applyPresence(PresencePreferenceStore &preferences, RestTransport &rest,
                                const PresenceTargets &targets, QString value)
{
    if (!presence::isPresenceValue(value))
        co_return;
    preferences.setPreference(value);
    if (!targets.isSignedIn || !targets.isSignedIn())
        co_return;
    const QString status = presence::effective(value, targets.hubStatus ? targets.hubStatus() : QString());
    if (targets.setOwnStatus)
        targets.setOwnStatus(status);

    ApiRequest request;
    request.method = QByteArrayLiteral("PATCH");
    request.path = QStringLiteral("/users/me");
    request.body = QJsonObject{{QStringLiteral("status"), status}};
    const ApiReply reply = co_await rest.send(std::move(request));
    if (reply.ok() || !targets.showError)
        co_return;
    const ApiError &error = *reply.error;
    if (error.cancelled || error.sessionEnded)
        co_return;
    targets.showError(i18n::apiErrorMessage(error, QStringLiteral("presence.error.updateFailed")));
}

} // namespace mirvane
