#pragma once
#include "client/host/host_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class SettingsStore;

// Keeps the desktop host's global shortcut in line with the settings while someone is
// signed in: in push-to-talk mode the chosen combination is registered and its press and
// release drive `setPushToTalkActive`; otherwise nothing is. The sync is one serialised
// loop: changes during a registration cause exactly one more pass on the latest values,
// and the old combination is always released before a new one is taken.
// The host's own talk control (its D-Bus object) also drives the key in push-to-talk mode.
class ShortcutRegistration final : public QObject {
    Q_OBJECT
public:
    // host is null without the desktop host. setActive gets true on press, false on release.
    ShortcutRegistration(HostServices *host, SettingsStore &settings, std::function<void(bool pressed)> setActive,
                         QObject *parent = nullptr);
    ~ShortcutRegistration() override;

    // Starts watching the settings and syncs once; does nothing when started already.
    void start();
    // Ends the watch, releases the key, unregisters and sets the status idle.
    void stop();
    bool started() const { return m_started; }

    // One sync; a caller during a running pass waits for the pass that covers its change.
    QCoro::Task<void> sync();
    // The shortcut the host holds for us right now.
    std::optional<QString> registered() const { return m_registered; }

signals:
    void syncFinished();

private:
    void requestSync();
    QCoro::Task<void> runLoop();
    // One pass; false when the manager stopped (or went away) meanwhile.
    QCoro::Task<bool> pass();
    QCoro::Task<void> unregisterCurrent();
    void release();
    void onSettingsChanged();
    void onHostEvent(const QString &shortcut, const ShortcutEvent &event);

    HostServices *m_host;
    SettingsStore &m_settings;
    std::function<void(bool)> m_setActive;
    bool m_started = false;
    quint64 m_generation = 0; // changes at every start and stop
    bool m_loopRunning = false;
    bool m_pending = false;
    std::optional<QString> m_registered;
    QMetaObject::Connection m_watch;
    QMetaObject::Connection m_watchShortcut;
    Unsubscribe m_talkControl;
};

} // namespace mirvane
