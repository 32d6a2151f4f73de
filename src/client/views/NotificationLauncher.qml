import QtQuick
import Mirvane.Views

// The bell in the bottom rail: opens and closes the notification centre and shows the
// unread count ("99+" above 99).
MvIconButton {
    id: launcher

    readonly property int unreadCount: Notifications.unreadCount
    // Open state of the centre; the page controller keeps it.
    readonly property bool expanded: WorkspacePage.notificationCentreOpen

    size: Theme.railButton
    iconSize: 22
    iconName: unreadCount > 0 ? "bellDot" : "bell"
    label: "Bildirimleri aç"
    checkable: false
    checked: expanded
    Accessible.role: Accessible.Button
    onClicked: WorkspacePage.notificationCentreOpen = !WorkspacePage.notificationCentreOpen

    MvBadge {
        objectName: "launcherBadge"
        anchors { right: parent.right; top: parent.top; rightMargin: -2; topMargin: -2 }
        count: launcher.unreadCount
    }
}
