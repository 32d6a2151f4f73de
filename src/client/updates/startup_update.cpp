/*
 * Drives the start-up update screen: run() subscribes to host progress events, asks for an update
 * and installs a found one, while setState turns each new state into the screen's signals. Every
 * run carries a generation number; start and stop raise m_generation, so late awaits and progress
 * events from an older run change nothing. The safety timer and skip set m_passed, which makes a
 * check answering afterwards install nothing.
 */
#include "client/updates/startup_update.h"

#include "client/host/host_bridge_client.h"
#include "client/i18n/language_change.h"
#include "client/updates/app_update_commands.h"

#include <QLoggingCategory>
#include <QPointer>

namespace mirvane {

namespace {
Q_LOGGING_CATEGORY(lcUpdates, "mirvane.app")
} // namespace

StartupUpdate::StartupUpdate(HostServices *host, QObject *parent)
    : QObject(parent), m_host(host), m_state(host ? StartupUpdateState::checking() : StartupUpdateState::idle())
{
    m_safety.setSingleShot(true);
    m_safety.setInterval(safetyTimeoutMs);
    connect(&m_safety, &QTimer::timeout, this, &StartupUpdate::onSafetyTimeout);
    // A language switch re-emits textsChanged so the translated title, detail and meta are read
    // again.
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, &StartupUpdate::textsChanged);
}

StartupUpdate::~StartupUpdate()
{
    stop();
}

QString StartupUpdate::title() const { return startupUpdateTitle(m_state); }
QString StartupUpdate::detail() const { return m_state.detail.display(); }
QString StartupUpdate::meta() const { return startupUpdateMeta(m_state); }
int StartupUpdate::barPercent() const { return startupUpdateBarPercent(m_state).value_or(-1); }

void StartupUpdate::start()
{
    // Stopping first cancels the earlier run, its timer and its progress subscription before the
    // new generation starts.
    stop();
    run(++m_generation);
}

void StartupUpdate::stop()
{
    // Raising the generation makes the running coroutine and its progress callback ignore
    // everything that still arrives.
    ++m_generation;
    m_safety.stop();
    // exchange empties m_progress before calling the old unsubscribe, so a second stop cannot call
    // it again.
    if (m_progress)
        std::exchange(m_progress, Unsubscribe())();
}

void StartupUpdate::retry() { start(); }

void StartupUpdate::skip()
{
    if (!canSkip())
        return;
    // A check still running no longer starts an install behind the user's back.
    m_passed = true;
    setState(StartupUpdateState::idle());
}

void StartupUpdate::onSafetyTimeout()
{
    // Once an install has begun, the timer no longer sends the user past the screen.
    if (m_installStarted)
        return;
    qCWarning(lcUpdates) << "[app] startup updater check exceeded safety timeout, skipping";
    m_passed = true;
    setState(StartupUpdateState::idle());
}

QCoro::Task<void> StartupUpdate::run(quint64 generation)
{
    if (!m_host) {
        setState(StartupUpdateState::idle());
        co_return;
    }
    m_installStarted = false;
    m_passed = false;
    m_safety.start();
    // The subscription stays until stop(); events are applied only while this run's generation is
    // the live one.
    m_progress = listenUpdateProgress(m_host, [this, generation](const QJsonObject &payload) {
        if (generation == m_generation)
            setState(applyUpdateProgress(m_state, payload));
    });
    setState(StartupUpdateState::checking());

    // The QPointer tells after each await whether the object was destroyed meanwhile, before any
    // member is touched.
    const QPointer<StartupUpdate> self(this);
    const UpdateCheck check = co_await checkForUpdate(m_host);
    if (!self || generation != m_generation)
        co_return;
    m_safety.stop();
    // After a skip or the safety timeout the screen is already idle, so even a found update is
    // left uninstalled.
    if (m_passed)
        co_return;
    // No update, or a failed check: the user simply continues.
    if (!check.info) {
        setState(StartupUpdateState::idle());
        co_return;
    }
    m_installStarted = true;
    const QJsonObject &info = *check.info;
    setState(StartupUpdateState::installing(info.value(QLatin1String("version")).toString(),
                                            info.value(QLatin1String("notes")).toString()));
    const std::optional<QString> error = co_await installUpdate(m_host);
    if (!self || generation != m_generation)
        co_return;
    // failed() keeps the version and the progress of the state it is built from, so the error
    // screen keeps the last bar.
    if (error)
        setState(StartupUpdateState::failed(m_state));
}

void StartupUpdate::setState(const StartupUpdateState &state)
{
    // Equal states emit nothing; otherwise phaseChanged and progressChanged fire only for their
    // own fields, and textsChanged on every change.
    if (state == m_state)
        return;
    const bool phase = state.phase != m_state.phase;
    const bool progress = state.progress != m_state.progress;
    m_state = state;
    if (phase)
        emit phaseChanged();
    if (progress)
        emit progressChanged();
    emit textsChanged();
}

} // namespace mirvane
