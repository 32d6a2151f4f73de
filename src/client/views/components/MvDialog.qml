import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// A centred modal dialog over a dimmed backdrop. A click on the backdrop or Escape closes it
// (unless dismissible is false); clicks inside do not. Content goes in the body; buttons in `actions`.
Popup {
    id: dialog

    property string title
    property string message
    property bool dismissible: true
    default property alias body: bodyColumn.data
    property alias actions: actionRow.data


    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    width: Math.min(440, parent ? parent.width - 2 * Theme.spacing.xl : 440)
    padding: Theme.spacing.xl
    topPadding: Theme.spacing.xl
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose

    T.Overlay.modal: Rectangle {
        objectName: "dialogBackdrop"
        color: Theme.backdrop
        Behavior on opacity { NumberAnimation { duration: Theme.motion.normal } }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.motion.normal; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: Theme.motion.normal; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.motion.fast }
    }

    background: Item {
        MvShadow {
            target: surface
            level: Theme.elevation.level3
            radius: surface.radius
        }
        Rectangle {
            id: surface
            anchors.fill: parent
            radius: Theme.radius.lg
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.borderStrong
        }
    }

    contentItem: Column {
        spacing: Theme.spacing.lg
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        Column {
            width: parent.width
            spacing: Theme.spacing.sm
            visible: dialog.title !== "" || dialog.message !== ""

            MvText {
                objectName: "dialogTitle"
                width: parent.width
                visible: text !== ""
                text: dialog.title
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xl
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MvText {
                width: parent.width
                visible: text !== ""
                text: dialog.message
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                lineHeight: 1.25
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
            }
        }

        Column {
            id: bodyColumn
            width: parent.width
            spacing: Theme.spacing.md
            visible: children.length > 0
        }

        Row {
            id: actionRow
            anchors.right: parent.right
            spacing: Theme.spacing.sm
            visible: children.length > 0
            topPadding: Theme.spacing.xs
        }
    }
}
