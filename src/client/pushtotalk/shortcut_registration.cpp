/*
 * Serialises every change of the host's global shortcut through one coroutine loop. start and stop
 * bump m_generation; a pass captures it and compares it after each await, so a pass spanning a
 * stop (or a stop and a new start) changes nothing more. requestSync and sync either run runLoop
 * or set m_pending, which makes the running loop do one more pass on the settings as they then
 * stand. syncFinished wakes waiting callers when the loop drains or the object is destroyed.
 */
#include "client/pushtotalk/shortcut_registration.h"

#include "client/i18n/translate.h"
#include "client/state/settings_store.h"

#include <QCoroSignal>

namespace mirvane {

namespace {

const QString kPushToTalk = QStringLiteral("push-to-talk");

// Error messages are stored already translated; a null errorKey stores an empty message.
void setStatus(SettingsStore &settings, const QString &status, const char *errorKey = nullptr)
{
    settings.setPushToTalkRegistrationState(
        status, errorKey ? i18n::translate(QString::fromLatin1(errorKey)) : QString());
}

} // namespace

ShortcutRegistration::ShortcutRegistration(HostServices *host, SettingsStore &settings,
                                           std::function<void(bool pressed)> setActive, QObject *parent)
    : QObject(parent), m_host(host), m_settings(settings), m_setActive(std::move(setActive))
{
}

ShortcutRegistration::~ShortcutRegistration()
{
    if (m_started)
        stop();
    // Callers waiting for a pass resume and touch nothing of this object.
    emit syncFinished();
}

void ShortcutRegistration::start()
{
    if (m_started)
        return;
    // Without a host m_started stays false, so stop can only reset the status to idle.
    if (!m_host) {
        setStatus(m_settings, QStringLiteral("unsupported"), "pushToTalk.desktopOnly");
        return;
    }
    m_started = true;
    ++m_generation;
    m_watch = connect(&m_settings, &SettingsStore::voiceActivationModeChanged, this,
                      &ShortcutRegistration::onSettingsChanged);
    m_watchShortcut = connect(&m_settings, &SettingsStore::pushToTalkShortcutChanged, this,
                              &ShortcutRegistration::onSettingsChanged);
    const QPointer<ShortcutRegistration> self(this);
    // The QPointer guards against the host calling after destruction; the returned unsubscribe
    // function is kept and called in stop.
    m_talkControl = m_host->onTalkControl([self](bool pressed) {
        if (self && self->m_started && self->m_settings.voiceActivationMode() == kPushToTalk && self->m_setActive)
            self->m_setActive(pressed);
    });
    requestSync();
}

void ShortcutRegistration::stop()
{
    if (!m_host) {
        setStatus(m_settings, QStringLiteral("idle"));
        return;
    }
    if (!m_started)
        return;
    m_started = false;
    ++m_generation;
    disconnect(m_watch);
    disconnect(m_watchShortcut);
    if (m_talkControl)
        std::exchange(m_talkControl, nullptr)();
    release();
    unregisterCurrent(); // finishes on its own; failures are ignored
    setStatus(m_settings, QStringLiteral("idle"));
}

void ShortcutRegistration::onSettingsChanged()
{
    if (m_started)
        requestSync();
}

void ShortcutRegistration::requestSync()
{
    // Nobody waits here: a running loop only needs to know it has one more pass to make.
    if (m_loopRunning)
        m_pending = true;
    else
        runLoop();
}

QCoro::Task<void> ShortcutRegistration::sync()
{
    if (m_loopRunning) {
        m_pending = true;
        // The running loop sees m_pending and passes again; syncFinished fires only when the loop
        // drains, so this caller resumes after a pass that read its change.
        co_await qCoro(this, &ShortcutRegistration::syncFinished);
        co_return;
    }
    co_await runLoop();
}

QCoro::Task<void> ShortcutRegistration::runLoop()
{
    const QPointer<ShortcutRegistration> self(this);
    m_loopRunning = true;
    do {
        m_pending = false;
        // pass returns false only when this object was destroyed during an await, so nothing of it
        // is touched afterwards, m_loopRunning included.
        const bool alive = co_await pass();
        if (!alive || !self)
            co_return;
    } while (m_pending);
    m_loopRunning = false;
    emit syncFinished();
}

QCoro::Task<bool> ShortcutRegistration::pass()
{
    const QPointer<ShortcutRegistration> self(this);
    const quint64 generation = m_generation;
    if (!m_started)
        co_return true;
    const QString mode = m_settings.voiceActivationMode();
    // Trimmed, so a whitespace-only shortcut counts as none.
    const QString shortcut = m_settings.pushToTalkShortcut().trimmed();

    if (mode != kPushToTalk || shortcut.isEmpty()) {
        co_await unregisterCurrent();
        if (!self)
            co_return false;
        if (generation != m_generation)
            co_return true; // stopped (and maybe started again) meanwhile: stop said the rest
        release();
        if (mode != kPushToTalk)
            setStatus(m_settings, QStringLiteral("idle"));
        else
            setStatus(m_settings, QStringLiteral("error"), "pushToTalk.shortcutRequired");
        co_return true;
    }
    // Already holding this exact combination: no host round trip, only the status is refreshed.
    if (m_registered == shortcut) {
        setStatus(m_settings, QStringLiteral("registered"));
        co_return true;
    }

    // The old combination is given back before the new one is asked for, so the two are never held
    // together.
    co_await unregisterCurrent();
    if (!self)
        co_return false;
    if (generation != m_generation)
        co_return true;
    HostServices *host = m_host;
    const QStringList shortcuts{shortcut};
    // The handler captures this pass's shortcut, so onHostEvent can drop events that belong to a
    // replaced registration.
    std::function<void(const ShortcutEvent &)> handler = [self, shortcut](const ShortcutEvent &event) {
        if (self)
            self->onHostEvent(shortcut, event);
    };
    const bool registered = co_await host->registerGlobalShortcuts(shortcuts, std::move(handler));
    if (!self || generation != m_generation) {
        // Stopped while the host was registering: give the combination back at once.
        if (registered)
            co_await host->unregisterGlobalShortcuts(shortcuts);
        co_return bool(self);
    }
    if (registered) {
        m_registered = shortcut;
        setStatus(m_settings, QStringLiteral("registered"));
    } else {
        // On failure the key is released so a press that was active before cannot stay stuck.
        m_registered.reset();
        release();
        setStatus(m_settings, QStringLiteral("error"), "pushToTalk.registerFailed");
    }
    co_return true;
}

QCoro::Task<void> ShortcutRegistration::unregisterCurrent()
{
    if (!m_registered)
        co_return;
    const QStringList shortcuts{*std::exchange(m_registered, std::nullopt)};
    HostServices *host = m_host;
    co_await host->unregisterGlobalShortcuts(shortcuts); // failures are ignored
}

void ShortcutRegistration::release()
{
    if (m_setActive)
        m_setActive(false);
}

void ShortcutRegistration::onHostEvent(const QString &shortcut, const ShortcutEvent &event)
{
    // Dropped after stop, for another combination, or once this registration was replaced; Pressed
    // gives true, any other state false.
    if (!m_started || event.shortcut != shortcut || m_registered != shortcut || !m_setActive)
        return;
    m_setActive(event.state == ShortcutState::Pressed);
}

} // namespace mirvane
