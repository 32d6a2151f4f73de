import QtQuick
import Mirvane.Views

// The server menu under the header: settings, invites, creating channels and categories,
// and leaving (or, for the owner, deleting) the server. Items follow the user's rights.
MvMenu {
    id: menu

    signal settingsRequested()
    signal inviteRequested()
    signal createChannelRequested()
    signal createCategoryRequested()
    signal leaveRequested()

    objectName: "serverMenu"
    title: I18n.tr.t("channelSidebar.serverMenuAria")

    MvMenuItem {
        objectName: "serverMenuSettings"
        visible: ChannelSidebar.canOpenSettings
        height: visible ? implicitHeight : 0
        iconName: "settings"
        text: I18n.tr.t("channelSidebar.serverMenu.settings")
        onTriggered: menu.settingsRequested()
    }
    MvMenuItem {
        objectName: "serverMenuInvite"
        visible: ChannelSidebar.canCreateInvites
        height: visible ? implicitHeight : 0
        iconName: "user"
        text: I18n.tr.t("channelSidebar.serverMenu.invite")
        onTriggered: menu.inviteRequested()
    }
    MenuLine {
        visible: ChannelSidebar.canCreateChannels && (ChannelSidebar.canOpenSettings || ChannelSidebar.canCreateInvites)
    }
    MvMenuItem {
        objectName: "serverMenuCreateChannel"
        visible: ChannelSidebar.canCreateChannels
        height: visible ? implicitHeight : 0
        iconName: "hash"
        text: I18n.tr.t("channelSidebar.serverMenu.createChannel")
        onTriggered: menu.createChannelRequested()
    }
    MvMenuItem {
        objectName: "serverMenuCreateCategory"
        visible: ChannelSidebar.canCreateChannels
        height: visible ? implicitHeight : 0
        iconName: "plus"
        text: I18n.tr.t("channelSidebar.serverMenu.createCategory")
        onTriggered: menu.createCategoryRequested()
    }
    MenuLine {}
    MvMenuItem {
        objectName: "serverMenuLeave"
        destructive: true
        text: I18n.tr.t(ChannelSidebar.isOwner ? "channelSidebar.serverMenu.deleteServer"
                                               : "channelSidebar.serverMenu.leaveServer")
        onTriggered: menu.leaveRequested()
    }
}
