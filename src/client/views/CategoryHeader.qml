import QtQuick
import Mirvane.Views

// A category header: a chevron, the name in small capitals. A click, Enter or Space
// collapses or expands it; Alt+Shift+Up/Down moves it; the menu key opens its menu.
FocusScope {
    id: header

    property var record: ({})
    property TreeDrag tree
    // Where the tree draws its keyboard-focus outline while this row has focus.
    readonly property Item frame: surface

    objectName: "categoryHeader_" + record.itemId

    readonly property bool collapsed: record.collapsed === true
    // A channel dropped on the header goes last in this category.
    readonly property bool dropTarget: tree !== null && tree.targetKey === "slot:" + record.itemId + ":" + record.childCount
    readonly property bool dragged: tree !== null && tree.dragging && tree.drag !== null
                                    && tree.drag.mode === "layout" && tree.drag.itemId === record.itemId

    implicitHeight: Theme.control.sm + 2
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: record.name || ""
    Accessible.description: I18n.tr.t("channelSidebar.modal.categoryKicker")
    Accessible.checkable: true
    Accessible.checked: !collapsed
    Accessible.onPressAction: toggle()

    function toggle() {
        ChannelSidebar.toggleCategory(record.itemId)
    }
    function openMenu(pointer) {
        if (tree && (ChannelSidebar.canCreateChannels || ChannelSidebar.canEditChannels || ChannelSidebar.canDeleteChannels))
            tree.itemMenuRequested(record, pointer)
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            header.toggle()
            event.accepted = true
        } else if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                   && event.modifiers === (Qt.AltModifier | Qt.ShiftModifier)) {
            ChannelSidebar.moveItemBy("category", record.itemId, event.key === Qt.Key_Up ? -1 : 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            header.openMenu(mapToItem(null, width / 2, height / 2))
            event.accepted = true
        }
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: Theme.radius.md
        opacity: header.dragged ? 0.45 : 1
        color: header.dropTarget ? Theme.accentSubtle : "transparent"
        border.width: header.dropTarget ? 1 : 0
        border.color: Theme.accentBorder

        MvIcon {
            id: chevron
            anchors { left: parent.left; leftMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            name: header.collapsed ? "chevronRight" : "chevronDown"
            size: 14
            color: area.containsMouse ? Theme.textPrimary : Theme.textMuted
        }
        MvText {
            anchors { left: chevron.right; leftMargin: Theme.spacing.xs; right: parent.right; rightMargin: Theme.spacing.sm
                      verticalCenter: parent.verticalCenter }
            text: header.record.name || ""
            elide: Text.ElideRight
            color: area.containsMouse ? Theme.textPrimary : Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.Bold
            font.letterSpacing: 0.8
            font.capitalization: Font.AllUppercase
            Accessible.ignored: true
        }
    }

    TreeRowArea {
        id: area
        tree: header.tree
        onDragPressed: (at) => header.tree.pressLayout(header.record, at)
        onActivated: {
            header.forceActiveFocus()
            header.toggle()
        }
        onMenuRequested: (pointer) => header.openMenu(pointer)
    }
}
