import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// The bottom rail: the notification launcher, the home button with its unread badge, one
// button per server (its icon, else the upper-cased first letters of its first two words;
// right-click or the Menu key for its menu), the add-server button with the create or join
// dialog, and the user panel area on the right.
Rectangle {
    id: rail

    readonly property bool serverWorkspace: SocialNavigation.activeWorkspace === "server"
    readonly property size windowSize: Qt.size(Window.width, Window.height)
    signal addServerRequested()
    // The server was opened; its settings dialog answers this.
    signal serverSettingsRequested(string serverId)

    onAddServerRequested: createDialog.openDialog("create")
    onWindowSizeChanged: railMenu.close()
    Connections {
        target: rail.Window.window
        function onActiveChanged() {
            if (rail.Window.window && !rail.Window.window.active)
                railMenu.close()
        }
    }

    function openRailMenu(serverId, pointer) { railMenu.openFor(serverId, pointer, rail.windowSize) }

    implicitHeight: Theme.railHeight
    color: Theme.titleBar
    Rectangle { anchors { top: parent.top; left: parent.left; right: parent.right } height: 1; color: Theme.border }

    component RailButton: AbstractButton {
        id: button
        property string label
        property bool active: false
        property color fill: Theme.surfaceRaised
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitWidth: Theme.railButton
        implicitHeight: Theme.railButton
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.selectable: true
        Accessible.selected: active
        Accessible.onPressAction: clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        MvToolTip {
            visible: button.label !== "" && (button.hovered || button.visualFocus)
            text: button.label
        }
        background: Rectangle {
            radius: button.active || button.hovered ? Theme.radius.lg : Theme.railButton / 2
            color: button.active ? Theme.accent : button.hovered ? Theme.surfaceOverlay : button.fill
            border.width: button.active ? 0 : 1
            border.color: Theme.border
            Behavior on radius { NumberAnimation { duration: Theme.motion.fast } }
            MvFocusRing { visible: button.visualFocus; radiusOf: parent.radius }
            Rectangle {
                visible: button.active
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.bottom; topMargin: 4 }
                width: 16; height: 3; radius: 1.5
                color: Theme.accent
            }
        }
    }

    Row {
        id: left
        anchors { left: parent.left; leftMargin: Theme.spacing.md; verticalCenter: parent.verticalCenter }
        spacing: Theme.spacing.sm

        NotificationLauncher {
            objectName: "notificationLauncher"
            anchors.verticalCenter: parent.verticalCenter
        }

        Rectangle { width: 1; height: 28; color: Theme.border; anchors.verticalCenter: parent.verticalCenter }

        RailButton {
            id: home
            objectName: "homeButton"
            anchors.verticalCenter: parent.verticalCenter
            label: I18n.tr.t("serverSidebar.homeAria")
            active: !rail.serverWorkspace
            contentItem: Item {
                MvIcon { anchors.centerIn: parent; name: "home"; size: 20; color: home.active ? Theme.textOnAccent : Theme.textPrimary }
            }
            onClicked: WorkspacePage.goHome()
            MvBadge {
                objectName: "homeBadge"
                anchors { right: parent.right; top: parent.top; rightMargin: -4; topMargin: -4 }
                count: WorkspacePage.homeUnreadCount
            }
        }
    }

    ListView {
        id: serverList
        objectName: "serverList"
        anchors { left: left.right; leftMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
        // As wide as its buttons, up to the room between the launcher row and the user panel.
        width: Math.max(0, Math.min(count * (Theme.railButton + spacing) - spacing,
                                    rail.width - left.width - userArea.width - addButton.width - 6 * Theme.spacing.md))
        height: Theme.railButton + 2 * Theme.spacing.xs
        orientation: ListView.Horizontal
        spacing: Theme.spacing.sm
        clip: true
        interactive: contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("serverSidebar.dockLabel")

        model: Workspace.serverModel
        delegate: RailButton {
            id: serverButton
            required property int index
            required property var record
            required property string recordId
            readonly property string iconUrl: record.iconUrl || ""
            objectName: "serverButton_" + recordId
            y: Theme.spacing.xs
            label: record.name || ""
            active: SocialNavigation.activeWorkspace === "server" && Workspace.activeServerId === recordId
            onClicked: WorkspacePage.selectServer(recordId)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
                    rail.openRailMenu(recordId, serverButton.mapToItem(null, serverButton.width / 2, 0))
                    event.accepted = true
                }
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: (point) => rail.openRailMenu(serverButton.recordId,
                                                       serverButton.mapToItem(null, point.position.x, point.position.y))
            }
            // Keeps the focused button in view when tabbing along a long rail.
            onActiveFocusChanged: if (activeFocus) ListView.view.positionViewAtIndex(index, ListView.Contain)
            contentItem: Item {
                MvText {
                    objectName: "serverInitials"
                    anchors.centerIn: parent
                    visible: icon.status !== Image.Ready
                    text: ViewRecords.serverInitials(serverButton.record.name || "")
                    color: serverButton.active ? Theme.textOnAccent : Theme.textPrimary
                    font.weight: Font.DemiBold
                }
                Image {
                    id: icon
                    anchors.fill: parent
                    anchors.margins: 2
                    visible: status === Image.Ready
                    source: serverButton.iconUrl
                    sourceSize.width: 80
                    sourceSize.height: 80
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
        }
    }

    RailButton {
        id: addButton
        objectName: "addServerButton"
        anchors { left: serverList.right; leftMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
        label: I18n.tr.t("serverSidebar.addServer")
        fill: "transparent"
        contentItem: Item {
            MvIcon { anchors.centerIn: parent; name: "plus"; size: 20; color: Theme.success }
        }
        onClicked: rail.addServerRequested()
    }

    ServerRailMenu {
        id: railMenu
        parent: T.Overlay.overlay
        onSettingsRequested: (serverId) => {
            WorkspacePage.selectServer(serverId)
            rail.serverSettingsRequested(serverId)
        }
        onLeaveRequested: (serverId) => {
            leaveDialog.railServerId = serverId
            leaveDialog.openDialog()
        }
    }
    ServerLeaveDialog {
        id: leaveDialog
        objectName: "railLeaveDialog"
    }
    CreateServerDialog {
        id: createDialog
    }

    UserPanel {
        id: userArea
        objectName: "userPanel"
        anchors { right: parent.right; rightMargin: Theme.spacing.md; verticalCenter: parent.verticalCenter }
    }
}
