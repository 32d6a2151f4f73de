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

    // Another channel closes the pins panel and empties the search.
    onChannelIdChanged: showChannel()
    Component.onCompleted: showChannel()
    Component.onDestruction: {
        ChatList.channelId = ""
        ChatList.close()
        MessageSearch.channelId = ""
        Pins.channelId = ""
    }
    function showChannel() {
        ChatList.channelId = channelId
        MessageSearch.channelId = channelId
        Pins.channelId = channelId
    }

    ChatHeader {
        id: header
        objectName: "chatHeader"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        channelName: panel.channelName
        topic: panel.channel && panel.channel.topic ? panel.channel.topic : panel.focusText
        memberCount: panel.memberCount
        onSearchResultsWanted: searchPanel.focusResults()
    }

    MessageList {
        id: list
        objectName: "messageList"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: composerSlot.top }
        channelId: panel.channelId
        dialogs: dialogs
    }

    ChatComposer {
        id: composerSlot
        objectName: "composer"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacing.md }
        channelId: panel.channelId
        channelName: panel.channelName
    }

    // Files dragged anywhere over the panel: the overlay while they hover, then attached.
    DropArea {
        id: drop
        property int depth: 0
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: drag => {
            if (!drag.hasUrls) {
                drag.accepted = false
                return
            }
            drag.accepted = true
            drag.action = Qt.CopyAction
            depth += 1
        }
        onExited: depth = Math.max(0, depth - 1)
        onDropped: drop => {
            depth = 0
            drop.acceptProposedAction()
            Composer.addFiles(drop.urls)
        }
    }
    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: drop.depth > 0
        radius: panel.radius
        color: Theme.backdrop
        border.width: 2
        border.color: Theme.accentBorder
        Column {
            anchors.centerIn: parent
            spacing: Theme.spacing.sm
            MvText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.tr.t("chat.drop.title")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSize.xl
                font.weight: Font.DemiBold
            }
            MvText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.tr.t("chat.drop.body")
                color: Theme.textSecondary
            }
        }
    }

    // Over the upper right of the list; the search results above the pins when both show.
    PinsPanel {
        id: pinsPanel
        objectName: "pinsPanel"
        z: 2
        anchors { top: header.bottom; right: parent.right; margins: Theme.spacing.md }
        width: Math.min(380, panel.width - 2 * Theme.spacing.md)
        maxHeight: panel.height - header.height - 2 * Theme.spacing.xl
    }
    SearchPanel {
        id: searchPanel
        objectName: "searchPanel"
        z: 3
        anchors { top: header.bottom; right: parent.right; margins: Theme.spacing.md }
        width: Math.min(380, panel.width - 2 * Theme.spacing.md)
        maxHeight: panel.height - header.height - 2 * Theme.spacing.xl
        onLeaveToField: header.searchField.input.forceActiveFocus()
    }

    MessageDialogs {
        id: dialogs
        objectName: "messageDialogs"
    }
}
