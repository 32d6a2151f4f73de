import QtQuick
import Mirvane.Views

// One message in the search or pins panel: author, time and excerpt. Pressing it (mouse,
// Enter or the accessibility press) chooses it.
Rectangle {
    id: entry

    property string author
    property string time
    property string excerpt
    property bool current: false

    signal chosen()

    height: column.implicitHeight + 2 * Theme.spacing.sm
    radius: Theme.radius.md
    color: area.pressed ? Theme.pressOverlay
         : current || area.containsMouse ? Theme.hoverOverlay : "transparent"

    Accessible.role: Accessible.ListItem
    Accessible.name: author + ", " + time + ": " + excerpt
    Accessible.onPressAction: entry.chosen()
    Accessible.selected: current

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: Theme.spacing.sm; rightMargin: Theme.spacing.sm }
        spacing: Theme.spacing.xxs
        Row {
            width: parent.width
            spacing: Theme.spacing.sm
            MvText {
                id: authorName
                width: Math.min(implicitWidth, parent.width - stamp.implicitWidth - parent.spacing)
                text: entry.author
                elide: Text.ElideRight
                font.weight: Font.DemiBold
            }
            MvText {
                id: stamp
                anchors.baseline: authorName.baseline
                text: entry.time
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
            }
        }
        MvText {
            width: parent.width
            text: entry.excerpt
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
            wrapMode: Text.Wrap
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.chosen()
    }
    MvFocusRing {
        visible: entry.activeFocus
        radiusOf: entry.radius
    }
}
