#pragma once
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class PresencePreferenceStore;
class RestTransport;

// What publishing the own presence touches besides the preference store; the
// application root fills these from the auth, hub status, workspace and toast stores.
struct PresenceTargets {
    std::function<bool()> isSignedIn;
    std::function<QString()> hubStatus;
    // The signed-in user in the auth store and their entry in every member list.
    std::function<void(const QString &status)> setOwnStatus;
    std::function<void(const QString &message)> showError;
};

// Stores `value` as the preference and, while signed in, publishes it (offline while
// the hub is down) locally and to the service. The preference stays changed when the
// service refuses. Values other than the four presence values are ignored.
QCoro::Task<void> applyPresence(PresencePreferenceStore &preferences, RestTransport &rest,
                                const PresenceTargets &targets, QString value);

} // namespace mirvane
