import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The header's search field: every edit goes to MessageSearch at once. Escape and the
// clear button empty the text and the author filter, which closes the results; Down moves
// into the results.
Rectangle {
    id: field

    signal resultsWanted()
    readonly property alias input: input

    implicitHeight: Theme.control.sm
    radius: Theme.radius.md
    color: Theme.fieldBackground
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Theme.accent : Theme.border

    MvIcon {
        id: glass
        anchors { left: parent.left; leftMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
        name: "search"
        size: 14
        color: Theme.textMuted
    }
    TextField {
        id: input
        objectName: "searchInput"
        anchors { left: glass.right; right: clear.left; top: parent.top; bottom: parent.bottom
                  leftMargin: Theme.spacing.xs }
        background: null
        padding: 0
        verticalAlignment: TextInput.AlignVCenter
        placeholderText: I18n.tr.t("chat.search.placeholder")
        placeholderTextColor: Theme.textMuted
        color: Theme.textPrimary
        selectionColor: Theme.accent
        selectedTextColor: Theme.textOnAccent
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
        text: MessageSearch.text
        Accessible.role: Accessible.EditableText
        Accessible.name: I18n.tr.t("chat.search.placeholder")
        onTextEdited: MessageSearch.text = text
        Keys.onEscapePressed: event => {
            event.accepted = MessageSearch.open
            MessageSearch.close()
        }
        Keys.onDownPressed: field.resultsWanted()
    }
    MvIconButton {
        id: clear
        objectName: "searchClear"
        visible: input.text !== ""
        width: visible ? implicitWidth : 0
        anchors { right: parent.right; rightMargin: Theme.spacing.xxs; verticalCenter: parent.verticalCenter }
        size: Theme.control.sm - 6
        iconSize: 12
        iconName: "close"
        label: I18n.tr.t("chat.search.clear")
        onClicked: {
            MessageSearch.close()
            input.forceActiveFocus()
        }
    }
}
