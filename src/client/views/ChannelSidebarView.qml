import QtQuick
import QtQuick.Templates as T
import Mirvane.Views

// The channel sidebar of the open server: the header with the server menu, the toolbar,
// the channel tree with its drags, and the menus and dialogs opened from them. Menus
// close on a press outside, Escape, a window resize, the window losing focus or a scroll;
// opening one closes the others.
Rectangle {
    id: sidebar

    // Asked for from the server menu; the server settings and invite dialogs answer them.
    signal serverSettingsRequested()
    signal serverInviteRequested()

    objectName: "channelSidebar"
    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: I18n.tr.t("channelSidebar.toolbar.channels")

    readonly property size windowSize: Qt.size(Window.width, Window.height)

    function closeMenus() {
        serverMenu.close()
        itemMenu.close()
        insertMenu.close()
        occupantMenu.close()
        inviteMenu.close()
    }
    function openCreate(kind, categoryId, index) {
        closeMenus()
        formDialog.openCreate(kind, categoryId, ChannelSidebar.categoryName(categoryId), index)
    }

    onWindowSizeChanged: closeMenus()
    Connections {
        target: sidebar.Window.window
        function onActiveChanged() {
            if (sidebar.Window.window && !sidebar.Window.window.active)
                sidebar.closeMenus()
        }
    }

    ServerHeader {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: Theme.spacing.sm }
        server: ChannelSidebar.server
        menuOpen: serverMenu.opened
        onMenuToggled: {
            // A press on the header closes an open menu before the click arrives here.
            if (serverMenu.opened || Date.now() - serverMenu.closedAt < 300) {
                serverMenu.close()
                return
            }
            openMenu()
        }
        onMenuOpened: openMenu()
        function openMenu() {
            sidebar.closeMenus()
            const at = header.mapToItem(null, 0, header.height + Theme.spacing.xs)
            serverMenu.x = at.x
            serverMenu.y = at.y
            serverMenu.width = header.width
            serverMenu.open()
        }
    }

    Item {
        id: toolbar
        anchors { top: header.bottom; left: parent.left; right: parent.right; topMargin: Theme.spacing.sm
                  leftMargin: Theme.spacing.md; rightMargin: Theme.spacing.sm }
        height: Theme.control.sm
        MvText {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: I18n.tr.t("channelSidebar.toolbar.channels")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.Bold
            font.letterSpacing: 1
            font.capitalization: Font.AllUppercase
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: ChannelSidebar.canCreateChannels
            spacing: Theme.spacing.xxs
            MvIconButton {
                objectName: "toolbarAddChannel"
                size: Theme.control.sm
                iconName: "hash"
                label: I18n.tr.t("channelSidebar.toolbar.addChannel")
                onClicked: sidebar.openCreate("channel", "", ChannelSidebar.endSlot(""))
            }
            MvIconButton {
                objectName: "toolbarAddCategory"
                size: Theme.control.sm
                iconName: "plus"
                label: I18n.tr.t("channelSidebar.toolbar.addCategory")
                onClicked: sidebar.openCreate("category", "", ChannelSidebar.endSlot(""))
            }
        }
    }

    ChannelTree {
        id: tree
        objectName: "channelTree"
        anchors { top: toolbar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom
                  topMargin: Theme.spacing.xs; leftMargin: Theme.spacing.sm; rightMargin: Theme.spacing.sm
                  bottomMargin: Theme.spacing.sm }
        onContentYChanged: sidebar.closeMenus()
        onMenusCloseRequested: sidebar.closeMenus()
        onItemMenuRequested: (record, pointer) => {
            sidebar.closeMenus()
            itemMenu.record = record
            const at = ChannelSidebar.limitMenu(pointer, sidebar.windowSize, Qt.size(196, 96))
            itemMenu.x = at.x
            itemMenu.y = at.y
            itemMenu.open()
        }
        onInsertMenuRequested: (categoryId, index, pointer) => {
            sidebar.closeMenus()
            insertMenu.categoryId = categoryId
            insertMenu.index = index
            const at = ChannelSidebar.limitMenu(pointer, sidebar.windowSize, Qt.size(220, 72))
            insertMenu.x = at.x
            insertMenu.y = at.y
            insertMenu.open()
        }
        onOccupantMenuRequested: (record, pointer) => {
            sidebar.closeMenus()
            occupantMenu.record = record
            const at = ChannelSidebar.clampMenu(pointer, sidebar.windowSize, Qt.size(232, 320), 12)
            occupantMenu.x = at.x
            occupantMenu.y = at.y
            occupantMenu.open()
        }
    }

    DragPreview {
        parent: sidebar.Window.contentItem
        visible: tree.dragging
        z: 1000
        readonly property point at: tree.mapToItem(null, tree.pointer.x, tree.pointer.y)
        x: at.x + 8
        y: at.y + 8
        symbol: tree.drag ? tree.drag.symbol : ""
        name: tree.drag ? tree.drag.name : ""
        hint: !tree.drag ? ""
              : tree.drag.mode === "member" ? I18n.tr.t("channelSidebar.preview.voiceDrop")
              : tree.drag.kind === "category" ? I18n.tr.t("channelSidebar.preview.moveCategory")
              : tree.drag.type === "voice" ? I18n.tr.t("channelSidebar.preview.moveVoiceChannel")
              : I18n.tr.t("channelSidebar.preview.moveTextChannel")
    }

    ServerMenu {
        id: serverMenu
        property double closedAt: 0
        parent: T.Overlay.overlay
        onClosed: closedAt = Date.now()
        onSettingsRequested: {
            sidebar.serverSettingsRequested()
            settingsDialog.openSettings()
        }
        onInviteRequested: {
            sidebar.serverInviteRequested()
            inviteDialog.openDialog()
        }
        onCreateChannelRequested: sidebar.openCreate("channel", "", ChannelSidebar.endSlot(""))
        onCreateCategoryRequested: sidebar.openCreate("category", "", ChannelSidebar.endSlot(""))
        onLeaveRequested: leaveDialog.openDialog()
    }
    InviteDialog {
        id: inviteDialog
    }
    ChannelItemMenu {
        id: itemMenu
        parent: T.Overlay.overlay
        onCreateChannelRequested: (record) => {
            sidebar.closeMenus()
            formDialog.openCreate("channel", record.itemId, record.name, ChannelSidebar.endSlot(record.itemId))
        }
        onEditRequested: (record) => formDialog.openEdit(record.kind, ChannelSidebar.itemRecord(record.kind, record.itemId))
        onPermissionsRequested: (record) => rulesDialog.openFor(record.kind, record.itemId, record.name)
        onDeleteRequested: (record) => deleteDialog.openFor(record.kind, { id: record.itemId, name: record.name })
    }
    InsertMenu {
        id: insertMenu
        parent: T.Overlay.overlay
        onCreateChannelRequested: (categoryId, index) => {
            formDialog.openCreate("channel", categoryId, ChannelSidebar.categoryName(categoryId), index)
        }
    }
    OccupantMenu {
        id: occupantMenu
        parent: T.Overlay.overlay
        onInviteRequested: (record, targets, menuX, menuY) => {
            inviteMenu.record = record
            inviteMenu.targets = targets
            const left = ChannelSidebar.submenuLeft(menuX, 232, 240, sidebar.windowSize.width, 12)
            inviteMenu.x = left ? menuX - 240 : menuX + 232
            inviteMenu.y = menuY
            inviteMenu.open()
        }
    }
    InviteSubmenu {
        id: inviteMenu
        parent: T.Overlay.overlay
        onDone: occupantMenu.close()
    }

    ChannelFormDialog { id: formDialog }
    ChannelDeleteDialog { id: deleteDialog }
    ChannelRulesDialog { id: rulesDialog }
    ServerLeaveDialog { id: leaveDialog }
    ServerSettingsDialog { id: settingsDialog }
}
