import QtQuick
import Mirvane.Views

// Swallows the reload, developer-tools and page-source shortcuts anywhere in the window, so
// no key combination from a browser's habits does something surprising here. On Linux the
// set is Ctrl+R and F5 (reload), F12, Ctrl+Shift+I and Ctrl+Shift+J (developer tools) and
// Ctrl+U (page source); Cmd is a macOS key and Super belongs to the desktop.
// Qt Quick opens no context menu of its own, so there is no menu to suppress.
Item {
    id: guards

    readonly property var swallowed: ["Ctrl+R", "F5", "F12", "Ctrl+Shift+I", "Ctrl+Shift+J", "Ctrl+U"]
    // How many were swallowed; tests read it.
    property int swallowedCount: 0

    Repeater {
        model: guards.swallowed
        delegate: Item {
            required property string modelData
            Shortcut {
                sequence: modelData
                context: Qt.ApplicationShortcut
                onActivated: guards.swallowedCount++
            }
        }
    }
}
