#pragma once
#include <QDBusConnection>
#include <QObject>

namespace mirvane::host {

// The push-to-talk control on the session bus, for desktops whose own shortcut settings
// run commands (docs/push-to-talk.md):
//   service com.pelm.mirvane.beta.PushToTalk, object /com/pelm/mirvane/PushToTalk,
//   interface com.pelm.mirvane.PushToTalk, methods StartTalking() and StopTalking().
class TalkControlObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.pelm.mirvane.PushToTalk")
public:
    static constexpr const char *serviceName = "com.pelm.mirvane.beta.PushToTalk";
    static constexpr const char *objectPath = "/com/pelm/mirvane/PushToTalk";

    explicit TalkControlObject(QObject *parent = nullptr) : QObject(parent) {}

    // Exports the object and asks for the name; false when the bus cannot be reached. A name
    // another instance already owns stays with it (this one is then reachable by its own
    // unique bus name only).
    bool publish(QDBusConnection bus);

public slots:
    void StartTalking() { emit talk(true); }
    void StopTalking() { emit talk(false); }

signals:
    void talk(bool pressed);
};

} // namespace mirvane::host
