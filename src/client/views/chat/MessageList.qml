pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The channel's messages, oldest first, on the list model of ChatList. The list reports
// where it is scrolled and follows ChatList's scroll requests; loading, paging, the read
// position and the highlight are decided there. Up and Down move between messages.
Item {
    id: root

    property string channelId
    property MessageDialogs dialogs
    // The message whose inline editor is open; one at a time.
    property string editingId

    readonly property alias view: view
    readonly property real scrollTop: view.contentY - view.originY
    readonly property real distanceFromBottom: view.contentHeight - scrollTop - view.height

    function report(checkOnly) {
        if (checkOnly)
            ChatList.laidOut(view.contentHeight, scrollTop, view.height)
        else
            ChatList.scrolled(view.contentHeight, scrollTop, view.height)
    }

    function scrollToBottom(smooth) {
        if (!smooth) {
            view.positionViewAtEnd()
            return
        }
        settle.stop()
        settle.from = view.contentY
        settle.to = Math.max(view.originY, view.originY + view.contentHeight - view.height)
        settle.onDone = () => view.positionViewAtEnd()
        settle.start()
    }

    function centreRow(row) {
        const from = view.contentY
        view.positionViewAtIndex(row, ListView.Center)
        const to = view.contentY
        view.contentY = from
        settle.stop()
        settle.from = from
        settle.to = to
        settle.onDone = () => view.positionViewAtIndex(row, ListView.Center)
        settle.start()
    }

    NumberAnimation {
        id: settle
        property var onDone: null
        target: view
        property: "contentY"
        duration: Theme.motion.slow
        easing.type: Easing.OutCubic
        onFinished: if (onDone) onDone()
    }

    Connections {
        target: ChatList
        function onScrollToBottomRequested() { Qt.callLater(root.scrollToBottom, false) }
        function onScrollToRowRequested(row: int) { Qt.callLater(root.centreRow, row) }
    }
    Connections {
        target: ChatList.model
        function onCountChanged() {
            Qt.callLater(() => {
                if (ChatList.followsNewMessages(root.distanceFromBottom))
                    root.scrollToBottom(true)
                root.report(true)
            })
        }
        function onHighlightedMessageIdChanged() { Qt.callLater(root.report, true) }
    }
    onChannelIdChanged: {
        editingId = ""
        Qt.callLater(root.report, true)
    }

    ListView {
        id: view
        objectName: "messageView"
        anchors.fill: parent
        model: ChatList.model
        clip: true
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 600
        topMargin: Theme.spacing.md
        bottomMargin: Theme.spacing.md
        highlightFollowsCurrentItem: false
        currentIndex: -1

        Accessible.role: Accessible.List
        Accessible.name: "#" + (ViewRecords.chatChannel ? ViewRecords.chatChannel.name || "" : "")

        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        onMovementEnded: root.report(false)
        onContentYChanged: if (moving || settle.running === false) scrollReport.restart()
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = count - 1

        // At most one report per frame while flicking.
        Timer {
            id: scrollReport
            interval: 16
            onTriggered: root.report(false)
        }

        header: Item {
            width: view.width
            height: ChatList.hasMore ? Theme.control.md + Theme.spacing.md : 0
            visible: ChatList.hasMore
            MvButton {
                objectName: "loadOlder"
                anchors.centerIn: parent
                visible: !ChatList.loading
                variant: "ghost"
                size: "sm"
                text: I18n.tr.t("common.loadMore")
                onClicked: ChatList.loadOlder()
            }
            MvChip {
                objectName: "olderLoading"
                anchors.centerIn: parent
                visible: ChatList.loading
                enabled: false
                text: I18n.tr.t("common.loading")
            }
        }

        delegate: MessageItem {
            id: item
            width: view.width
            channelId: root.channelId
            editing: root.editingId !== "" && root.editingId === messageId
            isCurrent: ListView.isCurrentItem
            onEditRequested: {
                root.editingId = messageId
                ChatList.editText.reset(message.content || "")
            }
            onEditEnded: if (root.editingId === messageId) root.editingId = ""
            onReportRequested: root.dialogs.openReport(channelId, messageId)
            onDeleteRequested: root.dialogs.confirmDelete(channelId, messageId)
            onImageOpened: attachment => root.dialogs.openImage(channelId, messageId, attachment)
            onReactionDetailsRequested: entry => root.dialogs.openReactionDetails(channelId, messageId, entry)
            onPickerRequested: anchor => root.dialogs.openPicker(channelId, messageId, anchor, reactions)
            onPressedInList: view.currentIndex = index
        }
    }

    EmptyChannelCard {
        objectName: "emptyChannel"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xl, 420)
        visible: ChatList.showsEmptyState
    }

    MvSpinner {
        anchors.centerIn: parent
        visible: ChatList.loading && view.count === 0
    }
}
