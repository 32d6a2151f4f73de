import QtQuick
import Mirvane.Views

// A channel row: `#` or `◉`, the name, and the badges (occupants, "Connected", mentions).
// An unread text channel is drawn bright with a dot; the active and the connected channel
// are marked. Enter or Space selects; Alt+Shift+Up/Down moves it; the menu key opens its menu.
FocusScope {
    id: channel

    property var record: ({})
    property TreeDrag tree
    // Where the tree draws its keyboard-focus outline while this row has focus.
    readonly property Item frame: surface

    objectName: "channelRow_" + record.itemId

    readonly property bool active: record.active === true
    readonly property bool unread: record.unread === true
    readonly property bool dropTarget: tree !== null && tree.targetKey === "channel:" + record.itemId
    readonly property bool dragged: tree !== null && tree.dragging && tree.drag !== null
                                    && tree.drag.mode === "layout" && tree.drag.itemId === record.itemId

    implicitHeight: Theme.control.sm + 4
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: record.name || ""
    Accessible.description: I18n.tr.t(record.type === "voice" ? "channelSidebar.modal.typeVoice"
                                                             : "channelSidebar.modal.typeText")
    Accessible.selectable: true
    Accessible.selected: active
    Accessible.onPressAction: select()

    function select() {
        WorkspacePage.selectChannel(record.itemId)
    }
    function openMenu(pointer) {
        if (tree && (ChannelSidebar.canEditChannels || ChannelSidebar.canDeleteChannels))
            tree.itemMenuRequested(record, pointer)
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            channel.select()
            event.accepted = true
        } else if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                   && event.modifiers === (Qt.AltModifier | Qt.ShiftModifier)) {
            ChannelSidebar.moveItemBy("channel", record.itemId, event.key === Qt.Key_Up ? -1 : 1)
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            channel.openMenu(mapToItem(null, width / 2, height / 2))
            event.accepted = true
        }
    }

    Rectangle {
        id: surface
        anchors { fill: parent; leftMargin: channel.record.nested ? Theme.spacing.md : 0 }
        radius: Theme.radius.md
        opacity: channel.dragged ? 0.45 : 1
        color: channel.dropTarget ? Theme.accentSubtle
             : channel.active ? Theme.accentSubtle
             : area.containsMouse ? Theme.hoverOverlay : "transparent"
        border.width: channel.dropTarget ? 1 : 0
        border.color: Theme.accentBorder

        Rectangle {
            // Unread dot at the row's start.
            visible: channel.unread
            anchors { left: parent.left; leftMargin: -2; verticalCenter: parent.verticalCenter }
            width: 4; height: 8; radius: 2
            color: Theme.textPrimary
        }

        MvText {
            id: symbol
            anchors { left: parent.left; leftMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
            width: 16
            horizontalAlignment: Text.AlignHCenter
            text: channel.record.symbol || "#"
            color: channel.record.connected ? Theme.success : channel.active ? Theme.textPrimary : Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
        MvText {
            anchors { left: symbol.right; leftMargin: Theme.spacing.sm; right: badges.left; rightMargin: Theme.spacing.xs
                      verticalCenter: parent.verticalCenter }
            text: channel.record.name || ""
            elide: Text.ElideRight
            color: channel.active || channel.unread ? Theme.textPrimary : Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            font.weight: channel.active || channel.unread ? Font.DemiBold : Font.Normal
            Accessible.ignored: true
        }
        RecordLoader {
            id: badges
            anchors { right: parent.right; rightMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
            record: channel.record
            active: channel.record.occupantCount > 0 || channel.record.connectedBadge === true
                    || (channel.record.mentionBadge || "") !== ""
            sourceComponent: ChannelBadges { record: (parent as RecordLoader)?.record ?? ({}) }
        }
    }

    TreeRowArea {
        id: area
        tree: channel.tree
        onDragPressed: (at) => channel.tree.pressLayout(channel.record, at)
        onActivated: {
            channel.forceActiveFocus()
            channel.select()
        }
        onMenuRequested: (pointer) => channel.openMenu(pointer)
    }
}
