#pragma once
#include <QObject>

#include <QCoroTask>

namespace mirvane {

class ControlCentre;
class HostServices;
class ToastStore;

// The app tab of the control centre: starting with the system. Inside the desktop host the
// state is read whenever the tab opens; the toggle waits until it was read and while a
// change is saved. Without the desktop host it stays disabled.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool desktopHost READ desktopHost CONSTANT)
    Q_PROPERTY(bool autostartEnabled READ autostartEnabled NOTIFY autostartChanged)
    Q_PROPERTY(bool autostartRead READ autostartRead NOTIFY autostartChanged)
    Q_PROPERTY(bool autostartSaving READ autostartSaving NOTIFY autostartChanged)
    Q_PROPERTY(bool canToggleAutostart READ canToggleAutostart NOTIFY autostartChanged)
public:
    // host: null without the desktop host.
    AppSettings(HostServices *host, ToastStore &toasts, ControlCentre &centre, QObject *parent = nullptr);

    bool desktopHost() const { return m_host != nullptr; }
    bool autostartEnabled() const { return m_enabled; }
    bool autostartRead() const { return m_read; }
    bool autostartSaving() const { return m_saving; }
    bool canToggleAutostart() const { return m_host && m_read && !m_saving; }

    Q_INVOKABLE void toggleAutostart() { setAutostart(!m_enabled); }

    QCoro::Task<void> readAutostart();
    QCoro::Task<bool> setAutostart(bool enabled);

signals:
    void autostartChanged();

private:
    void followCentre();

    HostServices *m_host;
    ToastStore &m_toasts;
    ControlCentre &m_centre;
    bool m_shown = false;
    bool m_enabled = false;
    bool m_read = false;
    bool m_saving = false;
};

} // namespace mirvane
