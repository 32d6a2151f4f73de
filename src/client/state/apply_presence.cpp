/*
 * Stores a presence choice, then, while signed in, publishes the effective status locally and
 * through updateMe, and reports failures through showError.
 */
#include "client/state/apply_presence.h"

#include "client/api/user_api.h"
#include "client/i18n/api_error_message.h"
#include "client/state/presence.h"
#include "client/state/presence_preference_store.h"

namespace mirvane {

QCoro::Task<void> applyPresence(PresencePreferenceStore &preferences, RestTransport &rest,
                                const PresenceTargets &targets, QString value)
{
    if (!presence::isPresenceValue(value))
        co_return;
    preferences.setPreference(value);
    // A missing isSignedIn callback counts as signed out, so nothing is published.
    if (!targets.isSignedIn || !targets.isSignedIn())
        co_return;
    // A missing hubStatus callback passes an empty status to presence::effective.
    const QString status = presence::effective(value, targets.hubStatus ? targets.hubStatus() : QString());
    if (targets.setOwnStatus)
        targets.setOwnStatus(status);

    userApi::UserUpdate update;
    update.status = status;
    const ApiReply reply = co_await userApi::updateMe(rest, update);
    if (reply.ok() || !targets.showError)
        co_return;
    const ApiError &error = *reply.error;
    // Cancelled requests and ended sessions produce no message.
    if (error.cancelled || error.sessionEnded)
        co_return;
    targets.showError(i18n::apiErrorMessage(error, QStringLiteral("presence.error.updateFailed")));
}

} // namespace mirvane
