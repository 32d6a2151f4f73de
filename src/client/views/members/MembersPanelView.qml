import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// The open server's members: rows grouped by hoisted role and presence (grouped and cut
// to the render limit by MembersPanel), a button at the end for more, and the member
// context menu (its moderation dialogs live in the workspace, shared with the message
// author menu). The list reports its geometry so the panel renders or fetches more near
// the bottom and fills itself when it fits.
Rectangle {
    id: panel

    objectName: "membersPanel"
    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: I18n.tr.t("app.page.memberPlaceholder.title")

    readonly property size windowSize: Qt.size(Window.width, Window.height)
    onWindowSizeChanged: MembersPanel.closeMenu()
    Connections {
        target: panel.Window.window
        function onActiveChanged() {
            if (panel.Window.window && !panel.Window.window.active)
                MembersPanel.closeMenu()
        }
    }

    // Any scroll closes the menu (the panel) and the popout.
    function scrolledBy(contentY, viewHeight, contentHeight) {
        if (MemberPopout.open)
            MemberPopout.closePopout()
        MembersPanel.scrolled(contentY, viewHeight, contentHeight)
    }

    function openMenuAt(userId, pointer) {
        if (!MembersPanel.openMenu(userId))
            return
        const at = MembersPanel.menuPosition(pointer, panel.windowSize)
        memberMenu.x = at.x
        memberMenu.y = at.y
        memberMenu.open()
    }

    ListView {
        id: list
        objectName: "memberList"
        anchors { fill: parent; margins: Theme.spacing.sm }
        visible: count > 0
        clip: true
        model: MembersPanel.rows
        // Rows scrolled out are kept for the rows scrolled in: no delegate churn while scrolling.
        reuseItems: true
        spacing: Theme.spacing.xxs
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("app.page.memberPlaceholder.title")
        ScrollBar.vertical: ScrollBar {}

        section.property: "section"
        section.criteria: ViewSection.FullString
        section.delegate: MemberGroupHeader {
            required property string section
            width: ListView.view.width
            title: MembersPanel.groupTitles[section] || ""
        }
        delegate: MemberRow {
            width: ListView.view.width
            onMenuRequested: (userId, pointer) => panel.openMenuAt(userId, pointer)
            onPopoutRequested: (userId, anchor) => MemberPopout.openPopout(Workspace.activeServerId, userId, anchor, "member-list")
        }
        footer: Item {
            width: ListView.view.width
            height: MembersPanel.endButton !== "" ? Theme.control.md + 2 * Theme.spacing.sm : 0
            MvButton {
                objectName: "membersMore"
                visible: MembersPanel.endButton !== ""
                anchors.centerIn: parent
                size: "sm"
                variant: "secondary"
                enabled: MembersPanel.endButton !== "loading"
                text: MembersPanel.endButton === "loading" ? I18n.tr.t("common.loading")
                      : MembersPanel.endButton === "render" ? I18n.tr.t("members.loadMore.render")
                      : I18n.tr.t("members.loadMore.fetch")
                onClicked: MembersPanel.showMore()
            }
        }

        onContentYChanged: if (moving || dragging || flicking) panel.scrolledBy(contentY - originY, height, contentHeight)
        // After each render: a list that fits its view asks for more by itself.
        onContentHeightChanged: fillCheck.restart()
        onHeightChanged: fillCheck.restart()
        Component.onCompleted: fillCheck.restart()
        Timer {
            id: fillCheck
            interval: 0
            onTriggered: MembersPanel.rendered(list.contentHeight, list.height)
        }
        Connections {
            target: MembersPanel
            function onEndButtonChanged() { fillCheck.restart() }
        }
        WheelHandler {
            onWheel: panel.scrolledBy(list.contentY - list.originY, list.height, list.contentHeight)
        }
    }

    RegionPlaceholder {
        objectName: "membersEmpty"
        anchors.fill: parent
        visible: list.count === 0
        iconName: "user"
        kicker: Theme.brandMark
        title: I18n.tr.t("members.placeholder.title")
        body: I18n.tr.t("members.placeholder.body")
    }

    MemberMenu {
        id: memberMenu
        parent: T.Overlay.overlay
        windowWidth: panel.windowSize.width
    }
}
