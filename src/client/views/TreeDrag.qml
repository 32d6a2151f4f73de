import QtQuick
import Mirvane.Views

// The drags over the channel tree. A layout drag moves a channel or category to a slot; a
// member drag moves a voice occupant to another voice channel. A drag starts only after
// the pointer moved 6 px; after it ends, clicks are ignored for the rest of the event turn
// so the release neither selects nor toggles. Points are in the view's coordinates.
QtObject {
    id: controller

    // The tree view; its rows are ChannelSidebar.rows.
    property ListView view
    // RecordListModel's record role (Qt.UserRole + 1).
    readonly property int recordRole: Qt.UserRole + 1

    // The drag in progress: {mode: "layout"|"member", kind, itemId, name, symbol, type,
    // userId, fromChannelId, startX, startY}, or null.
    property var drag: null
    property bool dragging: false
    // The current drop target: {categoryId, index} for a layout drag, {channelId} for a
    // member drag, or null; targetKey names the row that shows it.
    property var target: null
    property string targetKey: ""
    property point pointer: Qt.point(0, 0)
    property bool clicksSuppressed: false

    readonly property int dragThreshold: 6

    signal menusCloseRequested()
    // pointer: in window coordinates.
    signal itemMenuRequested(var record, point pointer)
    signal insertMenuRequested(string categoryId, int index, point pointer)
    signal occupantMenuRequested(var record, point pointer)

    // Clears the click suppression once the current event turn is over.
    property Timer clickGuard: Timer {
        interval: 0
        onTriggered: controller.clicksSuppressed = false
    }

    function pressLayout(record, at) {
        menusCloseRequested()
        if (!ChannelSidebar.canStartLayoutDrag())
            return
        drag = {
            mode: "layout",
            kind: record.kind,
            itemId: record.itemId,
            name: record.name,
            symbol: record.symbol,
            type: record.type || "",
            startX: at.x, startY: at.y
        }
    }

    function pressMember(record, at) {
        menusCloseRequested()
        if (!ChannelSidebar.canDragMember(record.userId))
            return
        drag = {
            mode: "member",
            userId: record.userId,
            name: record.name,
            symbol: record.initial,
            fromChannelId: record.channelId,
            startX: at.x, startY: at.y
        }
    }

    function movePointer(at) {
        if (!drag)
            return
        if (!dragging) {
            if (Math.hypot(at.x - drag.startX, at.y - drag.startY) < dragThreshold)
                return
            dragging = true
        }
        pointer = at
        updateTarget(at)
    }

    function updateTarget(at) {
        const index = view ? view.indexAt(at.x + view.contentX, at.y + view.contentY) : -1
        const record = index >= 0 ? ChannelSidebar.rows.data(ChannelSidebar.rows.index(index, 0), recordRole) : null
        let found = null
        let key = ""
        if (record && drag.mode === "layout") {
            if (record.kind === "slot" || record.kind === "channel" || record.kind === "occupant")
                found = { categoryId: record.categoryId || "", index: record.index }
            else if (record.kind === "category")
                found = { categoryId: record.itemId, index: record.childCount }
            // Categories do not nest: targets inside one are ignored while a category moves.
            if (found && drag.kind === "category" && found.categoryId !== "")
                found = null
            if (found)
                key = "slot:" + (found.categoryId === "" ? "top" : found.categoryId) + ":" + found.index
        } else if (record && drag.mode === "member") {
            if (record.kind === "channel" && record.type === "voice" && record.itemId !== drag.fromChannelId) {
                found = { channelId: record.itemId }
                key = "channel:" + record.itemId
            }
        }
        target = found
        targetKey = key
    }

    function release() {
        if (!drag)
            return
        if (dragging && target) {
            if (drag.mode === "layout")
                ChannelSidebar.moveItem(drag.kind, drag.itemId, target.categoryId, target.index)
            else
                ChannelSidebar.moveMember(drag.userId, drag.fromChannelId, target.channelId)
        }
        finish()
    }

    function cancel() {
        if (drag)
            finish()
    }

    function finish() {
        if (dragging) {
            clicksSuppressed = true
            clickGuard.restart()
        }
        drag = null
        dragging = false
        target = null
        targetKey = ""
    }


}
