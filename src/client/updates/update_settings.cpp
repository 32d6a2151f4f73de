/*
 * Backs the settings' updates section. checkNow asks the host whether a newer version exists and
 * keeps the answer in m_update. installNow hands the install of that version to the host. Each
 * outcome is reported as a toast. The checking and installing flags change only through setBusy;
 * while either is set, both calls return at once, and every change emits busyChanged.
 * updateChanged fires after each successful check and on every language change, so views read the
 * version and the translated summary again.
 */
#include "client/updates/update_settings.h"

#include "client/i18n/formatting.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/state/toast_store.h"
#include "client/updates/app_update_commands.h"
#include "mirvane/build_settings.h"

#include <QPointer>

namespace mirvane {

UpdateSettings::UpdateSettings(HostServices *host, ToastStore &toasts, QObject *parent)
    : QObject(parent), m_host(host), m_toasts(toasts)
{
    // Re-emitting updateChanged on a language change makes bound views reread updateSummary, whose
    // date and fallback line are translated when read.
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, &UpdateSettings::updateChanged);
}

QString UpdateSettings::currentVersion() const { return QString::fromLatin1(build::version); }

QString UpdateSettings::updateVersion() const
{
    // An empty string while no check has found an update.
    return m_update ? m_update->value(QLatin1String("version")).toString() : QString();
}

QString UpdateSettings::updateSummary() const
{
    if (!m_update)
        return {};
    // The parts are joined with one space: a pubDate with notes " Fixes " gives the translated
    // published line, a space, then "Fixes".
    QStringList parts;
    const QString published = m_update->value(QLatin1String("pubDate")).toString();
    if (!published.isEmpty())
        parts << i18n::translate(QStringLiteral("settings.updates.publishedAt"),
                                 {{QStringLiteral("value"), i18n::formatDate(published)}});
    const QString notes = m_update->value(QLatin1String("notes")).toString().trimmed();
    if (!notes.isEmpty())
        parts << notes;
    // The fallback line shows only when both the date and the trimmed notes are empty.
    return parts.isEmpty() ? i18n::translate(QStringLiteral("settings.updates.fallbackSummary")) : parts.join(u' ');
}

QCoro::Task<void> UpdateSettings::checkNow()
{
    // One operation at a time: a second check, or a check during an install, returns without doing
    // anything.
    if (m_checking || m_installing)
        co_return;
    if (!m_host) {
        m_toasts.info(i18n::translate(QStringLiteral("settings.toast.updaterUnavailable")));
        co_return;
    }
    // The object can be destroyed while the coroutine is suspended, so the guard is tested after
    // the await before any member is touched.
    const QPointer<UpdateSettings> self(this);
    setBusy(true, false);
    const UpdateCheck check = co_await checkForUpdate(m_host);
    if (!self)
        co_return;
    // Busy is cleared before the outcome is examined, so it also clears after a failed check.
    setBusy(false, false);
    // A failed check leaves any update found earlier in place.
    if (check.error) {
        m_toasts.error(i18n::translate(QStringLiteral("settings.toast.updateCheckFailed")));
        co_return;
    }
    // A successful check that finds nothing clears an earlier result, so hasUpdate turns false.
    m_update = check.info;
    emit updateChanged();
    if (!m_update)
        m_toasts.success(i18n::translate(QStringLiteral("settings.toast.updateAlreadyCurrent")));
    else
        m_toasts.info(i18n::translate(QStringLiteral("settings.toast.updateReady"),
                                      {{QStringLiteral("version"), updateVersion()}}));
}

QCoro::Task<void> UpdateSettings::installNow()
{
    if (!m_update || m_checking || m_installing)
        co_return;
    const QPointer<UpdateSettings> self(this);
    setBusy(false, true);
    m_toasts.info(i18n::translate(QStringLiteral("settings.toast.updateInstallStarting"),
                                  {{QStringLiteral("version"), updateVersion()}}));
    // Only a failure is reported after the await.
    const std::optional<QString> error = co_await installUpdate(m_host);
    if (!self)
        co_return;
    setBusy(false, false);
    if (error)
        m_toasts.error(i18n::translate(QStringLiteral("settings.toast.updateInstallFailed")));
}

// busyChanged fires only when a flag really changes, so repeating the same pair stays silent.
void UpdateSettings::setBusy(bool checking, bool installing)
{
    if (m_checking == checking && m_installing == installing)
        return;
    m_checking = checking;
    m_installing = installing;
    emit busyChanged();
}

} // namespace mirvane
