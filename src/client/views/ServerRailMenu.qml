import QtQuick
import Mirvane.Views

// The rail's menu on one server: its settings (owner, or with ManageServerSettings or
// ManageRoles), then deleting it (owner) or leaving it. Closes on any press, resize, loss
// of focus or Escape.
MvMenu {
    id: menu

    property string serverId
    property var entry: ({})

    signal settingsRequested(string serverId)
    signal leaveRequested(string serverId)

    objectName: "serverRailMenu"
    title: entry.name || ""

    function openFor(id, pointer, windowSize) {
        serverId = id
        entry = ServerMembership.railMenu(id)
        const at = ServerMembership.railMenuPosition(pointer, windowSize)
        x = at.x
        y = at.y
        open()
    }

    MvMenuItem {
        objectName: "railMenuSettings"
        visible: menu.entry.settings === true
        height: visible ? implicitHeight : 0
        iconName: "settings"
        text: I18n.tr.t("serverSidebar.menu.settings")
        onTriggered: menu.settingsRequested(menu.serverId)
    }
    MvMenuItem {
        objectName: "railMenuLeave"
        destructive: true
        text: I18n.tr.t(menu.entry.owner === true ? "serverSidebar.menu.delete" : "serverSidebar.menu.leave")
        onTriggered: menu.leaveRequested(menu.serverId)
    }
}
