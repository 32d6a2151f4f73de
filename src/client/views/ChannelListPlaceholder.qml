import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// Stands in for the channel sidebar until it comes: the active server's name and its
// channels, each selectable.
Rectangle {
    id: sidebar

    property var server: null
    // The server's channels (a list model of records).
    property var channels: null

    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    Column {
        id: header
        x: Theme.spacing.lg
        y: Theme.spacing.lg
        width: parent.width - 2 * Theme.spacing.lg
        spacing: Theme.spacing.xxs
        MvText {
            text: I18n.tr.t("app.page.channelPlaceholder.kicker")
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.Bold
            font.letterSpacing: 1
            font.capitalization: Font.AllUppercase
        }
        MvText {
            objectName: "sidebarServerName"
            width: parent.width
            text: sidebar.server ? (sidebar.server.name || "") : ""
            color: Theme.textPrimary
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    ListView {
        anchors { top: header.bottom; topMargin: Theme.spacing.md; left: parent.left; right: parent.right; bottom: parent.bottom
                  margins: Theme.spacing.sm }
        clip: true
        spacing: Theme.spacing.xxs
        model: sidebar.channels
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: sidebar.server ? (sidebar.server.name || "") : ""
        boundsBehavior: Flickable.StopAtBounds
        delegate: AbstractButton {
            id: row
            required property var record
            required property string recordId
            readonly property bool active: Workspace.activeChannelId === recordId
            width: ListView.view.width
            implicitHeight: Theme.control.md - 2
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: record.name || ""
            Accessible.selectable: true
            Accessible.selected: active
            Accessible.onPressAction: clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: WorkspacePage.selectChannel(recordId)
            background: Rectangle {
                radius: Theme.radius.md
                color: row.active ? Theme.accentSubtle : row.hovered ? Theme.hoverOverlay : "transparent"
                MvFocusRing { visible: row.visualFocus; radiusOf: parent.radius }
            }
            contentItem: Row {
                leftPadding: Theme.spacing.sm
                spacing: Theme.spacing.sm
                MvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.record.type === "voice" ? "mic" : "hash"
                    size: 16
                    color: row.active ? Theme.textPrimary : Theme.textMuted
                }
                MvText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 48
                    text: row.record.name || ""
                    color: row.active ? Theme.textPrimary : Theme.textSecondary
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: row.active ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
}
