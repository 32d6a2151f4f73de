/*
 * Pure rules for the tab list and for mapping a requested tab name to the one actually shown.
 */
#include "client/settings/control_centre_tabs.h"

namespace mirvane::controlcentre {

QStringList visibleTabs(bool hasActiveServer)
{
    if (hasActiveServer)
        return {profileTab, serverTab, audioTab, appTab};
    return {profileTab, audioTab, appTab};
}

QString shownTab(const QString &wanted, bool hasActiveServer)
{
    // For example, shownTab("server", false) gives "profile", and shownTab("", true) gives
    // "audio".
    if (wanted == serverTab)
        return hasActiveServer ? serverTab : profileTab;
    if (wanted == profileTab || wanted == appTab)
        return wanted;
    return audioTab;
}

} // namespace mirvane::controlcentre
