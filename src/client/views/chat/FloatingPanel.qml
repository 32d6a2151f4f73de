import QtQuick
import Mirvane.Views

// A card floating over the upper right of the chat panel: kicker, title, subtitle and a
// close button over its body. Presses inside it never reach the page behind.
Rectangle {
    id: panel

    property string kicker
    property string title
    property string subtitle
    property string closeLabel
    default property alias content: body.data
    // Where the body starts; panels size themselves as this plus their content.
    readonly property real headerHeight: rule.y + rule.height

    signal closeRequested()

    width: 380
    radius: Theme.radius.lg
    color: Theme.surfaceOverlay
    border.width: 1
    border.color: Theme.borderStrong
    Accessible.role: Accessible.Pane
    Accessible.name: title

    MvShadow {
        target: panel
        level: Theme.elevation.level2
        radius: panel.radius
        z: -1
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: heading
        anchors { top: parent.top; left: parent.left; right: closeButton.left
                  margins: Theme.spacing.md }
        spacing: Theme.spacing.xxs
        MvText {
            text: panel.kicker
            color: Theme.accent
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.DemiBold
            font.capitalization: Font.AllUppercase
        }
        MvText {
            width: parent.width
            text: panel.title
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        MvText {
            objectName: "panelSubtitle"
            width: parent.width
            text: panel.subtitle
            elide: Text.ElideRight
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    MvIconButton {
        id: closeButton
        objectName: "panelClose"
        anchors { top: parent.top; right: parent.right; margins: Theme.spacing.sm }
        size: Theme.control.sm
        iconSize: 14
        iconName: "close"
        label: panel.closeLabel
        onClicked: panel.closeRequested()
    }
    Rectangle {
        id: rule
        anchors { top: heading.bottom; left: parent.left; right: parent.right; topMargin: Theme.spacing.md }
        height: 1
        color: Theme.border
    }
    Item {
        id: body
        anchors { top: rule.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
    }
}
