pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// The channel's messages, oldest first, on the list model of ChatList. The list reports
// where it is scrolled and follows ChatList's scroll requests; loading, paging, the read
// position and the highlight are decided there. Up and Down move between messages; the
// Menu key (or Shift+F10) opens the current message's author menu.
Item {
    id: root

    property string channelId
    property MessageDialogs dialogs
    // The message whose inline editor is open; one at a time.
    property string editingId

    readonly property alias view: view
    readonly property real scrollTop: view.contentY - view.originY
    readonly property real distanceFromBottom: view.contentHeight - scrollTop - view.height
    readonly property string highlightedMessageId: ChatList.model.highlightedMessageId

    function report(checkOnly) {
        if (checkOnly)
            ChatList.laidOut(view.contentHeight, scrollTop, view.height)
        else
            ChatList.scrolled(view.contentHeight, scrollTop, view.height)
    }

    // The author menu at the pointer, kept inside the window by its measured size.
    function openAuthorMenu(authorId, authorName, pointer) {
        if (!MembersPanel.openAuthorMenu(authorId, authorName))
            return
        const window = Qt.size(root.Window.width, root.Window.height)
        const size = Qt.size(authorMenu.width, authorMenu.height > 0 ? authorMenu.height : 220)
        const at = MembersPanel.menuPositionFor(pointer, window, size)
        authorMenu.x = at.x
        authorMenu.y = at.y
        authorMenu.open()
    }

    // Scrolls the list makes itself are not the user's: they fetch no older page.
    property bool steering: false
    function jumpToEnd() {
        steering = true
        view.positionViewAtEnd()
        steeringEnd.restart()
    }
    function settleAt(row) {
        steering = true
        if (row >= 0)
            view.positionViewAtIndex(row, ListView.Center)
        else
            view.positionViewAtEnd()
        steeringEnd.restart()
    }
    // Smoothly to the bottom (row -1) or a row in the centre; ends exactly there.
    function glideTo(row) {
        const from = view.contentY
        steering = true
        if (row >= 0)
            view.positionViewAtIndex(row, ListView.Center)
        else
            view.positionViewAtEnd()
        const to = view.contentY
        view.contentY = from
        steering = false
        settle.stop()
        settle.row = row
        settle.from = from
        settle.to = to
        settle.start()
    }

    NumberAnimation {
        id: settle
        property int row: -1
        target: view
        property: "contentY"
        duration: Theme.motion.slow
        easing.type: Easing.OutCubic
        onFinished: {
            root.settleAt(row)
            nextFrame.schedule(false, -1, false, true)
        }
    }
    Timer {
        id: steeringEnd
        interval: 0
        onTriggered: root.steering = false
    }

    // What waits for the next frame, after the rows are laid out.
    Timer {
        id: nextFrame
        property bool bottom: false
        property int row: -1
        property bool followCheck: false
        property bool check: false
        function schedule(toBottom, toRow, follow, checkAfter) {
            bottom = bottom || toBottom
            if (toRow >= 0)
                row = toRow
            followCheck = followCheck || follow
            check = check || checkAfter
            restart()
        }
        interval: 0
        onTriggered: {
            // A request that came before the rows did waits for them.
            if (bottom && view.count === 0)
                return
            if (bottom)
                root.jumpToEnd()
            else if (row >= 0)
                root.glideTo(row)
            else if (followCheck && ChatList.followsNewMessages(root.distanceFromBottom))
                root.glideTo(-1)
            const again = bottom || row >= 0
            bottom = false
            row = -1
            followCheck = false
            if (check || again)
                root.report(true)
            check = false
        }
    }

    Connections {
        target: ChatList
        function onScrollToBottomRequested() { nextFrame.schedule(true, -1, false, true) }
        function onScrollToRowRequested(row: int) { nextFrame.schedule(false, row, false, true) }
    }
    onHighlightedMessageIdChanged: nextFrame.schedule(false, -1, false, true)
    onChannelIdChanged: {
        editingId = ""
        nextFrame.schedule(false, -1, false, true)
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
        topMargin: ChatList.hasMore ? Theme.control.md + Theme.spacing.lg : Theme.spacing.md
        bottomMargin: Theme.spacing.md
        highlightFollowsCurrentItem: false
        currentIndex: -1

        Accessible.role: Accessible.List
        Accessible.name: "#" + (ViewRecords.chatChannel ? ViewRecords.chatChannel.name || "" : "")

        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        onMovementEnded: root.report(false)
        onContentYChanged: {
            if (!root.steering && !settle.running)
                scrollReport.restart()
            // A scroll by the user closes the author's popout and menu.
            if (moving) {
                if (MemberPopout.open)
                    MemberPopout.closePopout()
                if (MembersPanel.menuSurface === "author")
                    MembersPanel.closeMenu()
            }
        }
        Keys.onPressed: (event) => {
            const current = view.currentItem as MessageItem
            if (current && (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier))) {
                current.openAuthorMenu(current.mapToItem(null, Theme.spacing.lg + 40, Theme.spacing.md + 20))
                event.accepted = true
            }
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = count - 1
        onCountChanged: nextFrame.schedule(false, -1, true, true)

        // At most one report per frame while flicking.
        Timer {
            id: scrollReport
            interval: 16
            onTriggered: root.report(false)
        }

        delegate: MessageItem {
            id: item
            width: view.width
            channelId: root.channelId
            editing: root.editingId !== "" && root.editingId === messageId
            // Over its neighbours while editing: the "@" suggestions open above the field.
            z: editing ? 1 : 0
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
            onPickerRequested: anchor => root.dialogs.openPicker(channelId, messageId, anchor)
            onPressedInList: view.currentIndex = index
            onAuthorMenuRequested: (authorId, authorName, pointer) => root.openAuthorMenu(authorId, authorName, pointer)
        }
    }

    MemberMenu {
        id: authorMenu
        objectName: "authorMenu"
        parent: T.Overlay.overlay
        surface: "author"
        windowWidth: root.Window.width
    }

    // "Load more" above the oldest message, scrolling with it (a list header cannot be made
    // from this file's bound components).
    Item {
        objectName: "olderPage"
        x: 0
        y: view.originY - view.topMargin - view.contentY
        width: view.width
        height: view.topMargin
        visible: ChatList.hasMore && y > -height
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
