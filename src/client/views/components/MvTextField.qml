import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A labelled single-line text field with an inline error under it.
// The error text replaces the hint and turns the border red; screen readers get it as the description.
// A right click, the Menu key or Shift+F10 opens the edit menu (cut, copy, paste, select all).
// Taking the focus scrolls the whole field into view when it sits in a Flickable.
FocusScope {
    id: field

    property string label
    property string placeholder
    property string hint
    property string errorText
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias maximumLength: input.maximumLength
    property alias readOnly: input.readOnly
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    readonly property alias input: input
    readonly property bool hasError: errorText !== ""
    // The edit menu, made when first opened (most fields never need one).
    property MvTextEditMenu editMenu: null

    signal accepted()
    // The user changed the text (not a binding or a script).
    signal textEdited(string text)
    // Keyboard focus left the input.
    signal focusLeft()

    implicitWidth: 280
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false

    // x, y in the input's coordinates; without them the menu opens at the cursor.
    function openEditMenu(x, y) {
        if (!editMenu)
            editMenu = editMenuComponent.createObject(input, { target: input })
        editMenu.openAt(x, y)
    }
    Component {
        id: editMenuComponent
        MvTextEditMenu {
            objectName: "editMenu"
        }
    }

    // The nearest Flickable around the field shows all of it: label, input and error.
    function revealInFlickable() {
        let flick = null
        for (let up = field.parent; up && !flick; up = up.parent)
            flick = up as Flickable
        if (!flick)
            return
        const top = field.mapToItem(flick.contentItem, 0, 0).y - Theme.spacing.md
        const bottom = top + field.height + 2 * Theme.spacing.md
        const maxY = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(maxY, bottom - flick.height)
    }

    // After the focus change settles (the Flickable may still be laying out).
    Timer {
        id: revealLater
        interval: 0
        onTriggered: field.revealInFlickable()
    }

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing.xs + 2

        MvText {
            visible: field.label !== ""
            text: field.label
            color: field.hasError ? Theme.dangerText : Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
            font.letterSpacing: 0.2
        }

        TextField {
            id: input
            objectName: "input"
            width: parent.width
            implicitHeight: Theme.control.md + 4
            focus: true
            enabled: field.enabled
            placeholderText: field.placeholder
            placeholderTextColor: Theme.textMuted
            color: Theme.textPrimary
            selectionColor: Theme.accent
            selectedTextColor: Theme.textOnAccent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            leftPadding: Theme.spacing.md
            rightPadding: Theme.spacing.md
            hoverEnabled: true
            Accessible.name: field.label !== "" ? field.label : field.placeholder
            Accessible.description: field.hasError ? field.errorText : field.hint
            onAccepted: field.accepted()
            onTextEdited: field.textEdited(text)
            onActiveFocusChanged: {
                if (activeFocus)
                    revealLater.restart()
                else if (!field.editMenu || !field.editMenu.visible)
                    field.focusLeft()
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                    event.accepted = true
                    field.openEditMenu()
                }
            }

            MouseArea {
                objectName: "editMenuArea"
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                cursorShape: Qt.IBeamCursor
                onClicked: mouse => {
                    input.forceActiveFocus()
                    field.openEditMenu(mouse.x, mouse.y)
                }
            }

            background: Rectangle {
                radius: Theme.radius.md
                color: input.enabled ? Theme.fieldBackground : Theme.surface
                border.width: input.activeFocus || field.hasError ? 2 : 1
                border.color: field.hasError ? Theme.danger
                            : input.activeFocus ? Theme.accent
                            : input.hovered ? Theme.borderStrong : Theme.border
                Behavior on border.color { ColorAnimation { duration: Theme.motion.fast } }
            }
        }

        Row {
            visible: field.hasError || field.hint !== ""
            spacing: Theme.spacing.xs
            width: parent.width

            MvIcon {
                visible: field.hasError
                name: "alert"
                size: 14
                color: Theme.dangerText
                anchors.verticalCenter: parent.verticalCenter
            }
            MvText {
                objectName: "errorText"
                width: parent.width - (field.hasError ? 18 : 0)
                text: field.hasError ? field.errorText : field.hint
                color: field.hasError ? Theme.dangerText : Theme.textMuted
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                Accessible.role: field.hasError ? Accessible.AlertMessage : Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
