import QtQuick
import Mirvane.Views

// The menu of a category header or a channel row: create a channel (categories), the
// settings and permission rules (need EditChannels), delete (with DeleteChannels).
MvMenu {
    id: menu

    // The row's record (kind "category" or "channel").
    property var record: ({})
    readonly property bool isCategory: record.kind === "category"

    signal createChannelRequested(var record)
    signal editRequested(var record)
    signal permissionsRequested(var record)
    signal deleteRequested(var record)

    objectName: "channelItemMenu"
    title: record.name || ""

    MvMenuItem {
        objectName: "itemMenuCreateChannel"
        visible: menu.isCategory && ChannelSidebar.canCreateChannels
        height: visible ? implicitHeight : 0
        iconName: "hash"
        text: I18n.tr.t("channelSidebar.serverMenu.createChannel")
        onTriggered: menu.createChannelRequested(menu.record)
    }
    MenuLine {
        visible: menu.isCategory && ChannelSidebar.canCreateChannels
    }
    MvMenuItem {
        objectName: "itemMenuSettings"
        enabled: ChannelSidebar.canEditChannels
        iconName: "settings"
        text: I18n.tr.t("common.settings")
        onTriggered: menu.editRequested(menu.record)
    }
    MvMenuItem {
        objectName: "itemMenuPermissions"
        enabled: ChannelSidebar.canEditChannels
        iconName: "user"
        text: I18n.tr.t("common.permissions")
        onTriggered: menu.permissionsRequested(menu.record)
    }
    MvMenuItem {
        objectName: "itemMenuDelete"
        visible: ChannelSidebar.canDeleteChannels
        height: visible ? implicitHeight : 0
        destructive: true
        text: I18n.tr.t("common.delete")
        onTriggered: menu.deleteRequested(menu.record)
    }
}
