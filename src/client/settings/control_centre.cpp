/*
 * Holds whether the settings dialog is open and which tab it shows, validating every tab request
 * against the active server in the workspace. Opening goes through shownTab, while showTab only
 * accepts tabs from the current navigation list. A change of the active server re-announces the
 * tab list and moves off the server tab when the server goes away.
 */
#include "client/settings/control_centre.h"

#include "client/settings/control_centre_tabs.h"
#include "client/state/workspace_store.h"

namespace mirvane {

ControlCentre::ControlCentre(WorkspaceStore &workspace, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_hadServer(hasActiveServer()), m_tab(controlcentre::audioTab)
{
    connect(&m_workspace, &WorkspaceStore::activeServerIdChanged, this, &ControlCentre::activeServerChanged);
}

QStringList ControlCentre::tabs() const { return controlcentre::visibleTabs(hasActiveServer()); }

bool ControlCentre::hasActiveServer() const { return !m_workspace.activeServerId().isEmpty(); }

void ControlCentre::openAt(const QString &tab)
{
    // The tab is set before the dialog opens, so followers that check shows() see the right tab
    // once openChanged arrives.
    setTab(controlcentre::shownTab(tab, hasActiveServer()));
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

void ControlCentre::showTab(const QString &tab)
{
    // Only tabs the navigation offers.
    if (tabs().contains(tab))
        setTab(tab);
}

void ControlCentre::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}

void ControlCentre::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void ControlCentre::activeServerChanged()
{
    const bool has = hasActiveServer();
    // tabsChanged fires only when a server appears or disappears, not when one server replaces
    // another.
    if (has != m_hadServer) {
        m_hadServer = has;
        emit tabsChanged();
    }
    // This fallback runs even while the dialog is closed, so the next open does not show a tab
    // that no longer exists.
    if (!has && m_tab == controlcentre::serverTab)
        setTab(controlcentre::profileTab);
}

} // namespace mirvane
