import QtQuick
import Mirvane.Views

// The centre of the server view for a text channel: the header, the message list and,
// under it, the place of the composer. The panel shows its channel in the message list
// (and so in the hub's channel group) for as long as it is on screen.
Rectangle {
    id: panel

    // The channel record shown; the focus text stands in for a missing topic.
    property var channel: null
    property string focusText
    property int memberCount: 0

    readonly property string channelId: channel && channel.id ? channel.id : ""
    readonly property string channelName: channel && channel.name ? channel.name : ""

    color: Theme.surface
    radius: Theme.radius.lg
    border.width: 1
    border.color: Theme.border
    clip: true

    Accessible.role: Accessible.Pane
    Accessible.name: "#" + channelName

    onChannelIdChanged: ChatList.channelId = channelId
    Component.onCompleted: ChatList.channelId = channelId
    Component.onDestruction: {
        ChatList.channelId = ""
        ChatList.close()
    }

    ChatHeader {
        id: header
        objectName: "chatHeader"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        channelName: panel.channelName
        topic: panel.channel && panel.channel.topic ? panel.channel.topic : panel.focusText
        memberCount: panel.memberCount
    }

    MessageList {
        id: list
        objectName: "messageList"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: composerSlot.top }
        channelId: panel.channelId
        dialogs: dialogs
    }

    // The composer comes here.
    Rectangle {
        id: composerSlot
        objectName: "composerPlaceholder"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacing.md }
        height: Theme.control.lg
        radius: Theme.radius.md
        color: Theme.fieldBackground
        border.width: 1
        border.color: Theme.border
        MvText {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.lg }
            text: I18n.tr.t("chat.placeholder", { name: panel.channelName })
            color: Theme.textMuted
            elide: Text.ElideRight
        }
    }

    MessageDialogs {
        id: dialogs
        objectName: "messageDialogs"
    }
}
