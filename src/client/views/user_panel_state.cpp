/*
 * Derives the user panel's hub badge and shown presence from the hub status and presence
 * preference stores, and counts presence saves in flight. The constructor wires store signals to
 * the two rebuild methods and runs each once, so both properties hold values before any signal
 * fires; each rebuild emits only when its value changed. choosePresence starts a save coroutine
 * whose counter drives presenceSaving.
 */
#include "client/views/user_panel_state.h"

#include "client/state/hub_status_store.h"
#include "client/state/presence.h"
#include "client/state/presence_preference_store.h"
#include "client/views/voice_display_rules.h"

namespace mirvane {

UserPanelState::UserPanelState(HubStatusStore &hubStatus, PresencePreferenceStore &preference,
                               ApplyPresence applyPresence, QObject *parent)
    : QObject(parent), m_hubStatus(hubStatus), m_preference(preference), m_applyPresence(std::move(applyPresence))
{
    connect(&m_hubStatus, &HubStatusStore::statusChanged, this, &UserPanelState::rebuildHubBadge);
    connect(&m_hubStatus, &HubStatusStore::latencyMsChanged, this, &UserPanelState::rebuildHubBadge);
    // Status changes feed both rebuilds, because the shown presence depends on hub status as well
    // as on the preference.
    connect(&m_hubStatus, &HubStatusStore::statusChanged, this, &UserPanelState::rebuildShownPresence);
    connect(&m_preference, &PresencePreferenceStore::preferenceChanged, this, &UserPanelState::rebuildShownPresence);
    rebuildHubBadge();
    rebuildShownPresence();
}

void UserPanelState::rebuildShownPresence()
{
    const QString shown = m_hubStatus.effectivePresence(m_preference.preference());
    if (shown == m_shownPresence)
        return;
    m_shownPresence = shown;
    emit shownPresenceChanged();
}

void UserPanelState::rebuildHubBadge()
{
    const QVariantMap badge = voicedisplay::hubBadge(m_hubStatus.status(), m_hubStatus.latencyMs()).toVariant();
    if (badge == m_hubBadge)
        return;
    m_hubBadge = badge;
    emit hubBadgeChanged();
}

void UserPanelState::choosePresence(const QString &value)
{
    // Only a value that presence::normalise returns unchanged is applied; anything else is
    // dropped, as is every value when no applyPresence was given.
    if (!m_applyPresence || presence::normalise(value) != value)
        return;
    runPresence(value);
}

QCoro::Task<void> UserPanelState::runPresence(QString value)
{
    const QPointer<UserPanelState> self(this);
    // Only the first overlapping save emits: two quick choices take m_saving from 0 to 1 to 2 and
    // back, emitting once at 1 and once at 0.
    if (++m_saving == 1)
        emit presenceSavingChanged();
    co_await m_applyPresence(value);
    // The panel may be destroyed while the save is awaited; the guard stops the counter being
    // touched then.
    if (!self)
        co_return;
    if (--m_saving == 0)
        emit presenceSavingChanged();
}

} // namespace mirvane
