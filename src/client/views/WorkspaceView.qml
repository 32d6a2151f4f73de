import QtQuick
import Mirvane.Views

// The signed-in workspace: the loading screen until the initial load ends, then three
// columns over the bottom rail. The server workspace shows members, the open channel and
// the channel tree; the social home shows the inbox, the conversation and the friends
// panel. Regions whose views come later show placeholders. The page controller
// (WorkspacePage) is started and stopped with the session by the client, not by this view.
Item {
    id: page

    readonly property bool serverWorkspace: SocialNavigation.activeWorkspace !== "friends"
    readonly property var activeServer: ViewRecords.activeServer
    readonly property var activeChannel: ViewRecords.activeChannel
    readonly property var activeTextChannel: ViewRecords.activeTextChannel
    readonly property var screenShare: VoiceSession.screenShare
    // What the centre shows in the server workspace.
    readonly property string centreView: !activeServer ? "empty"
                                         : screenShare.showInCentre === true ? "screenShare"
                                         : activeChannel && activeChannel.type === "voice" ? "voiceStage"
                                         : (activeChannel && activeChannel.type === "text") || activeTextChannel ? "chat"
                                         : "waiting"

    WorkspaceLoading {
        objectName: "loadingScreen"
        anchors.fill: parent
        visible: WorkspacePage.loading
    }

    Item {
        id: layout
        objectName: "pageLayout"
        anchors.fill: parent
        visible: !WorkspacePage.loading

        readonly property int sideWidth: Math.max(220, Math.min(300, width * 0.22))

        // The server view's regions follow the window width: three columns above 1200 px;
        // up to 1200 px the channel sidebar spans the width below members and centre (at
        // least 320 px high); up to 960 px one scrolling column: centre, members, sidebar.
        Flickable {
            id: grid
            objectName: "regionGrid"
            anchors { top: parent.top; left: parent.left; right: parent.right; bottom: rail.top; margins: Theme.spacing.md }
            readonly property string mode: !page.serverWorkspace || page.Window.width > 1200 ? "wide"
                                           : page.Window.width > 960 ? "medium" : "narrow"
            readonly property int gap: Theme.spacing.md
            readonly property real sidebarHeight: mode === "medium" ? Math.max(320, height * 0.4)
                                                  : mode === "narrow" ? Math.max(320, height * 0.6) : height
            readonly property real membersHeight: mode === "narrow" ? 280 : height
            contentWidth: width
            contentHeight: mode === "narrow" ? height + gap + membersHeight + gap + sidebarHeight : height
            interactive: mode === "narrow"
            clip: mode === "narrow"
            boundsBehavior: Flickable.StopAtBounds

            // Members (server) or inbox (social home).
            Loader {
                id: leftRegion
                objectName: "leftRegion"
                x: 0
                y: grid.mode === "narrow" ? grid.height + grid.gap : 0
                width: grid.mode === "narrow" ? grid.width : layout.sideWidth
                height: grid.mode === "medium" ? grid.height - grid.sidebarHeight - grid.gap : grid.membersHeight
                sourceComponent: !page.serverWorkspace ? inboxPanel : page.activeServer ? membersPanel : membersPlaceholder
            }
            // Channel sidebar (server) or friends (social home).
            Loader {
                id: rightRegion
                objectName: "rightRegion"
                x: grid.mode === "wide" ? grid.width - width : 0
                y: grid.mode === "wide" ? 0
                   : grid.mode === "medium" ? grid.height - grid.sidebarHeight
                   : grid.height + grid.gap + grid.membersHeight + grid.gap
                width: grid.mode === "wide" ? layout.sideWidth : grid.width
                height: grid.sidebarHeight
                sourceComponent: !page.serverWorkspace ? friendsColumn
                                 : page.activeServer ? channelSidebar : channelPlaceholder
            }
            // Centre.
            Loader {
                id: centreRegion
                objectName: "centreRegion"
                // A stream in focus mode takes the whole region grid.
                readonly property bool focusMode: (item as ScreenShareView)?.focused ?? false
                x: grid.mode === "narrow" || focusMode ? 0 : leftRegion.width + grid.gap
                y: 0
                z: focusMode ? 1 : 0
                width: grid.mode === "narrow" || focusMode ? grid.width
                       : grid.width - leftRegion.width - grid.gap - (grid.mode === "wide" ? rightRegion.width + grid.gap : 0)
                height: focusMode ? grid.height
                        : grid.mode === "medium" ? grid.height - grid.sidebarHeight - grid.gap : grid.height
                sourceComponent: !page.serverWorkspace ? conversationPanel
                                 : page.centreView === "empty" ? emptyWorkspace
                                 : page.centreView === "voiceStage" ? voiceStage
                                 : page.centreView === "screenShare" ? screenShareView
                                 : page.centreView === "chat" ? chatPanelView
                                 : waitingPanel
            }
            Connections {
                target: centreRegion.item
                ignoreUnknownSignals: true
                function onAddServerRequested() { rail.addServerRequested() }
            }
        }

        ServerRail {
            id: rail
            objectName: "serverRail"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            // The rail opens the server first, so the dialog shows the one asked for.
            onServerSettingsRequested: railSettingsDialog.openSettings()
        }
    }

    NotificationCentre {
        objectName: "notificationCentre"
    }

    MemberPopoutView {}

    // Kick, timeout and ban: opened from the members panel's menu and from a message
    // author's menu alike, so they live here once rather than in either.
    ModerationDialog {}

    ProfileDialog {
        objectName: "profileDialog"
    }

    ControlCentreDialog {
        objectName: "controlCentre"
    }

    ScreenShareDialog {
        id: screenShareDialog
        objectName: "screenShareDialog"
    }
    ScreenSourcePickerDialog {
        objectName: "sourcePicker"
    }
    Connections {
        target: VoiceSession
        function onScreenShareSettingsRequested() { screenShareDialog.open() }
    }

    Component {
        id: membersPlaceholder
        RegionPlaceholder {
            objectName: "memberPlaceholder"
            iconName: "user"
            title: I18n.tr.t("app.page.memberPlaceholder.title")
            body: I18n.tr.t("app.page.memberPlaceholder.body")
        }
    }
    Component {
        id: channelPlaceholder
        RegionPlaceholder {
            objectName: "channelPlaceholder"
            iconName: "hash"
            kicker: I18n.tr.t("app.page.channelPlaceholder.kicker")
            title: I18n.tr.t("app.page.channelPlaceholder.title")
            body: I18n.tr.t("app.page.channelPlaceholder.body")
        }
    }
    Component {
        id: membersPanel
        MembersPanelView {}
    }
    Component {
        id: channelSidebar
        ChannelSidebarView {}
    }
    Component {
        id: emptyWorkspace
        RegionPlaceholder {
            id: emptyPanel
            objectName: "emptyWorkspace"
            // Answered by the page like the rail's add button.
            signal addServerRequested()
            iconName: "plus"
            kicker: I18n.tr.t("empty.kicker")
            title: I18n.tr.t("empty.title")
            body: I18n.tr.t("empty.body")
            MvButton {
                objectName: "emptyAddServer"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "plus"
                text: I18n.tr.t("empty.addServer")
                onClicked: emptyPanel.addServerRequested()
            }
        }
    }
    Component {
        id: waitingPanel
        RegionPlaceholder {
            objectName: "waitingPanel"
            iconName: "hash"
            kicker: I18n.tr.t("app.page.channelContent.readyKicker")
            title: I18n.tr.t("app.page.channelContent.waitingTitle")
            body: I18n.tr.t("app.page.channelContent.waitingBody")
            Rectangle {
                width: parent.width
                implicitHeight: focusColumn.implicitHeight + 2 * Theme.spacing.md
                radius: Theme.radius.md
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.border
                Column {
                    id: focusColumn
                    x: Theme.spacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * Theme.spacing.md
                    spacing: Theme.spacing.xxs
                    MvText {
                        text: I18n.tr.t("app.page.channelContent.focusKicker")
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                        font.weight: Font.Bold
                        font.letterSpacing: 1
                        font.capitalization: Font.AllUppercase
                    }
                    MvText {
                        objectName: "focusText"
                        width: parent.width
                        text: I18n.tr.t("app.page.channelContent.noActiveChannel", { focus: WorkspacePage.focusText })
                        color: Theme.textSecondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.sm + 1
                    }
                }
            }
        }
    }
    Component {
        id: chatPanelView
        ChatPanel {
            objectName: "chatPanel"
            channel: ViewRecords.chatChannel
            focusText: WorkspacePage.focusText
            memberCount: ChatList.memberCount
        }
    }
    Component {
        id: voiceStage
        VoiceStage { objectName: "voiceStage" }
    }
    Component {
        id: screenShareView
        ScreenShareView { objectName: "screenShareView" }
    }
    Component {
        id: inboxPanel
        InboxPanel { objectName: "inboxPanel" }
    }
    Component {
        id: conversationPanel
        ConversationPanel { objectName: "conversationPanel" }
    }
    Component {
        id: friendsColumn
        FriendsColumn { objectName: "friendsColumn" }
    }

    ServerSettingsDialog { id: railSettingsDialog }
}
