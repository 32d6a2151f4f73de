pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// One entry of a settings list: a title line, detail lines under it, and actions on the right.
Rectangle {
    id: line

    property string title
    property string subtitle
    property var details: []
    default property alias actions: actionRow.data

    width: parent ? parent.width : 0
    implicitHeight: Math.max(texts.implicitHeight, actionRow.implicitHeight) + 2 * Theme.spacing.md
    radius: Theme.radius.md
    color: Theme.surfaceRaised
    border.width: 1
    border.color: Theme.border

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: actionRow.left
        anchors.leftMargin: Theme.spacing.md
        anchors.rightMargin: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.xxs
        Row {
            spacing: Theme.spacing.sm
            MvText {
                text: line.title
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.DemiBold
            }
            MvText {
                visible: text !== ""
                text: line.subtitle
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                anchors.baseline: parent.children[0].baseline
            }
        }
        Repeater {
            model: line.details
            delegate: MvText {
                required property string modelData
                width: texts.width
                text: modelData
                elide: Text.ElideRight
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.sm
    }
}
