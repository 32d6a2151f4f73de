import QtQuick
import Mirvane.Views

// The channel tree: the rows ChannelSidebar works out (slots, category headers, channel rows,
// voice occupant lines) and the drags over them (TreeDrag).
ListView {
    id: tree

    readonly property TreeDrag controller: dragController
    readonly property bool dragging: dragController.dragging
    readonly property var drag: dragController.drag
    readonly property point pointer: dragController.pointer

    signal menusCloseRequested()
    // pointer: in window coordinates.
    signal itemMenuRequested(var record, point pointer)
    signal insertMenuRequested(string categoryId, int index, point pointer)
    signal occupantMenuRequested(var record, point pointer)

    model: ChannelSidebar.rows
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: I18n.tr.t("channelSidebar.toolbar.channels")

    delegate: ChannelTreeRow {
        readonly property ChannelTree owner: ListView.view as ChannelTree
        tree: owner.controller
        width: owner.width
        channelRow: owner.channelRowKind
        categoryHeader: owner.categoryHeaderKind
        occupantLine: owner.occupantLineKind
        dropSlot: owner.dropSlotKind
    }

    // What a row draws; each follows the record and drag controller of the row loading it.
    readonly property Component dropSlotKind: Component {
        DropSlot {
            record: (parent as ChannelTreeRow)?.record ?? ({})
            tree: (parent as ChannelTreeRow)?.tree ?? null
        }
    }
    readonly property Component channelRowKind: Component {
        ChannelRow {
            record: (parent as ChannelTreeRow)?.record ?? ({})
            tree: (parent as ChannelTreeRow)?.tree ?? null
        }
    }
    readonly property Component categoryHeaderKind: Component {
        CategoryHeader {
            record: (parent as ChannelTreeRow)?.record ?? ({})
            tree: (parent as ChannelTreeRow)?.tree ?? null
        }
    }
    readonly property Component occupantLineKind: Component {
        OccupantLine {
            record: (parent as ChannelTreeRow)?.record ?? ({})
            tree: (parent as ChannelTreeRow)?.tree ?? null
        }
    }

    // One keyboard-focus outline for the whole tree, put on the row that has focus: rows carry
    // none of their own, which keeps a freshly opened tree cheap.
    MvFocusRing {
        readonly property Item frame: (tree.Window.activeFocusItem as ChannelRow)?.frame
                                      ?? (tree.Window.activeFocusItem as CategoryHeader)?.frame
                                      ?? (tree.Window.activeFocusItem as OccupantLine)?.frame
                                      ?? null
        parent: frame ?? tree
        visible: frame !== null
    }

    TreeDrag {
        id: dragController
        view: tree
        onMenusCloseRequested: tree.menusCloseRequested()
        onItemMenuRequested: (record, pointer) => tree.itemMenuRequested(record, pointer)
        onInsertMenuRequested: (categoryId, index, pointer) => tree.insertMenuRequested(categoryId, index, pointer)
        onOccupantMenuRequested: (record, pointer) => tree.occupantMenuRequested(record, pointer)
    }

    // Losing the window's focus ends any drag.
    Connections {
        target: tree.Window.window
        function onActiveChanged() {
            if (tree.Window.window && !tree.Window.window.active)
                dragController.cancel()
        }
    }

    // Right-click on the empty background: the insert menu at the end of the top level.
    MouseArea {
        z: -1
        width: tree.width
        height: Math.max(0, tree.height - tree.contentHeight)
        y: tree.contentHeight
        acceptedButtons: Qt.RightButton
        onPressed: (mouse) => {
            if (ChannelSidebar.canCreateChannels)
                tree.insertMenuRequested("", ChannelSidebar.endSlot(""), mapToItem(null, mouse.x, mouse.y))
        }
    }
}
