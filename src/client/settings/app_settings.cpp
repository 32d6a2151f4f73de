/*
 * Backs the app tab's autostart toggle by asking the desktop host for its state and changing it.
 * followCentre watches the control centre and reads the state each time the tab becomes shown.
 * setAutostart marks a save in progress, which disables the toggle until the host answers, and it
 * reports the outcome as a toast. Both coroutines hold a QPointer, so a deleted object is never
 * touched after an await.
 */
#include "client/settings/app_settings.h"

#include "client/host/host_services.h"
#include "client/i18n/translate.h"
#include "client/settings/control_centre.h"
#include "client/settings/control_centre_tabs.h"
#include "client/state/toast_store.h"

#include <QPointer>

namespace mirvane {

AppSettings::AppSettings(HostServices *host, ToastStore &toasts, ControlCentre &centre, QObject *parent)
    : QObject(parent), m_host(host), m_toasts(toasts), m_centre(centre)
{
    connect(&m_centre, &ControlCentre::openChanged, this, &AppSettings::followCentre);
    connect(&m_centre, &ControlCentre::tabChanged, this, &AppSettings::followCentre);
    // The constructor syncs once in case the dialog is already open at this tab.
    followCentre();
}

void AppSettings::followCentre()
{
    const bool shown = m_centre.shows(controlcentre::appTab);
    // Only a change between hidden and shown acts, so a tab switch elsewhere in the open dialog
    // does not re-read the state.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown && m_host)
        readAutostart();
}

QCoro::Task<void> AppSettings::readAutostart()
{
    if (!m_host)
        co_return;
    QPointer<AppSettings> self(this);
    // m_enabled keeps its last value when the host cannot answer. Only the toast reports the
    // failure.
    const std::optional<bool> enabled = co_await m_host->isAutostartEnabled();
    if (!self)
        co_return;
    if (enabled)
        m_enabled = *enabled;
    else
        m_toasts.error(i18n::translate(QStringLiteral("settings.toast.autostartFailed")));
    // Read even after a failure: the toggle then offers to switch it on.
    m_read = true;
    emit autostartChanged();
}

QCoro::Task<bool> AppSettings::setAutostart(bool enabled)
{
    // This rejects calls without a host, calls made before the first read, and calls made while a
    // save runs. That is also why m_host is not null below.
    if (!canToggleAutostart())
        co_return false;
    QPointer<AppSettings> self(this);
    // The flag is raised and announced before awaiting, so the toggle is already disabled during
    // the host call.
    m_saving = true;
    emit autostartChanged();
    bool done = false;
    if (enabled)
        done = co_await m_host->enableAutostart();
    else
        done = co_await m_host->disableAutostart();
    if (!self)
        co_return false;
    m_saving = false;
    if (done) {
        // m_enabled changes only after the host confirms. A failed save leaves the toggle showing
        // the old state.
        m_enabled = enabled;
        m_toasts.success(i18n::translate(enabled ? QStringLiteral("settings.toast.autostartEnabled")
                                                 : QStringLiteral("settings.toast.autostartDisabled")));
    } else {
        m_toasts.error(i18n::translate(QStringLiteral("settings.toast.autostartFailed")));
    }
    emit autostartChanged();
    co_return done;
}

} // namespace mirvane
