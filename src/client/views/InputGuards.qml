import QtQuick

// Swallows the reload, developer-tools and page-source shortcuts anywhere in the window, so
// no key combination from a browser's habits does something surprising here. On Linux the
// set is Ctrl+R and F5 (reload), F12, Ctrl+Shift+I and Ctrl+Shift+J (developer tools) and
// Ctrl+U (page source); Cmd is a macOS key and Super belongs to the desktop.
// Qt Quick opens no context menu of its own, so there is no menu to suppress.
Item {
    id: guards

    // How many were swallowed; tests read it.
    property int swallowedCount: 0

    component Guard: Shortcut {
        context: Qt.ApplicationShortcut
    }

    Guard { sequence: "Ctrl+R"; onActivated: guards.swallowedCount++ }
    Guard { sequence: "F5"; onActivated: guards.swallowedCount++ }
    Guard { sequence: "F12"; onActivated: guards.swallowedCount++ }
    Guard { sequence: "Ctrl+Shift+I"; onActivated: guards.swallowedCount++ }
    Guard { sequence: "Ctrl+Shift+J"; onActivated: guards.swallowedCount++ }
    Guard { sequence: "Ctrl+U"; onActivated: guards.swallowedCount++ }
}
