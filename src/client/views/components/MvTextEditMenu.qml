import QtQuick
import Mirvane.Views

// The context menu of an editable text: cut, copy, paste and select all, each offered only
// when it can act. Hidden text (passwords) is never cut or copied. The selection is noted
// when the menu opens, since the text loses it along with the focus, and the focus goes
// back to the text when the menu closes.
MvMenu {
    id: menu

    // The TextInput (or TextField) the menu acts on.
    required property TextInput target
    property int selectionStart: 0
    property int selectionEnd: 0
    readonly property bool hasSelection: selectionEnd > selectionStart
    readonly property bool hidden: target.echoMode !== TextInput.Normal

    // x, y in the target's coordinates; without them the menu opens at the cursor.
    function openAt(x, y) {
        selectionStart = target.selectionStart
        selectionEnd = target.selectionEnd
        const at = x === undefined ? target.cursorRectangle : Qt.rect(x, y, 0, 0)
        popup(target, at.x, at.y + at.height)
    }
    function restoreSelection() {
        target.select(selectionStart, selectionEnd)
    }

    onClosed: target.forceActiveFocus()

    MvMenuItem {
        objectName: "menuCut"
        text: I18n.tr.t("common.cut")
        enabled: menu.hasSelection && !menu.hidden && !menu.target.readOnly
        onTriggered: { menu.restoreSelection(); menu.target.cut() }
    }
    MvMenuItem {
        objectName: "menuCopy"
        text: I18n.tr.t("common.copy")
        enabled: menu.hasSelection && !menu.hidden
        onTriggered: { menu.restoreSelection(); menu.target.copy() }
    }
    MvMenuItem {
        objectName: "menuPaste"
        text: I18n.tr.t("common.paste")
        enabled: menu.target.canPaste && !menu.target.readOnly
        onTriggered: { menu.restoreSelection(); menu.target.paste() }
    }
    MvMenuItem {
        objectName: "menuSelectAll"
        text: I18n.tr.t("common.selectAll")
        enabled: menu.target.length > 0
        onTriggered: menu.target.selectAll()
    }
}
