import QtQuick
import Mirvane.Views

// Right-click on a slot or the empty tree: create a channel right there.
MvMenu {
    id: menu

    property string categoryId
    property int index: 0

    signal createChannelRequested(string categoryId, int index)

    objectName: "insertMenu"
    title: I18n.tr.t("channelSidebar.serverMenu.createChannel")

    MvMenuItem {
        objectName: "insertMenuCreateChannel"
        iconName: "hash"
        text: I18n.tr.t("channelSidebar.serverMenu.createChannel")
        onTriggered: menu.createChannelRequested(menu.categoryId, menu.index)
    }
}
