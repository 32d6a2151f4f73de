#pragma once
#include "client/host/host_services.h"
#include "client/updates/startup_update_state.h"

#include <QObject>
#include <QTimer>

#include <QCoroTask>

namespace mirvane {

// The start-up update check and the screen it puts on the stage (StartupUpdateScreen.qml).
// Inside the desktop host it starts in `checking`: asks the host for a newer version and
// installs it (the program then restarts); no update, a failed check, a skip or the 20 s
// safety timer make it idle (after a skip or the timer, a late answer installs nothing). A failed install shows the error phase with retry and skip.
// Progress events of any install (also one started from the settings) move the screen.
class StartupUpdate : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY textsChanged)
    Q_PROPERTY(QString meta READ meta NOTIFY textsChanged)
    // The filled part of the bar in per cent; -1 for an indeterminate bar.
    Q_PROPERTY(int barPercent READ barPercent NOTIFY progressChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY phaseChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY phaseChanged)
public:
    static constexpr int safetyTimeoutMs = 20000;

    // `host` null: running without the desktop host (always idle).
    explicit StartupUpdate(HostServices *host, QObject *parent = nullptr);
    ~StartupUpdate() override;

    const StartupUpdateState &state() const { return m_state; }
    QString phase() const { return m_state.phase; }
    QString title() const;
    QString detail() const;
    QString meta() const;
    int barPercent() const;
    bool canRetry() const { return m_state.phase == QLatin1String("error"); }
    bool canSkip() const { return canRetry() || m_state.phase == QLatin1String("checking"); }

    // Runs the flow (again); an earlier run is cancelled first.
    void start();
    // The root went away: the flow ends and no event reaches it any more.
    void stop();
    void setSafetyTimeout(int ms) { m_safety.setInterval(ms); }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void skip();

    // What the screen shows; the flow writes it (and view tests, to show each phase).
    void setState(const StartupUpdateState &state);

signals:
    void phaseChanged();
    void textsChanged();
    void progressChanged();

private:
    QCoro::Task<void> run(quint64 generation);
    void onSafetyTimeout();

    HostServices *m_host;
    StartupUpdateState m_state;
    QTimer m_safety;
    Unsubscribe m_progress;
    quint64 m_generation = 0; // the live run; an older number is cancelled
    bool m_installStarted = false;
    // The user went past the screen (skip, or the safety timer) while the check ran.
    bool m_passed = false;
};

} // namespace mirvane
