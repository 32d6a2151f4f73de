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
    // What the centre shows in the server workspace.
    readonly property string centreView: !activeServer ? "empty"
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

        Item {
            id: grid
            anchors { top: parent.top; left: parent.left; right: parent.right; bottom: rail.top; margins: Theme.spacing.md }

            // Left column.
            Loader {
                id: leftRegion
                objectName: "leftRegion"
                anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
                width: layout.sideWidth
                sourceComponent: page.serverWorkspace ? membersPlaceholder : inboxPlaceholder
            }
            // Right column.
            Loader {
                id: rightRegion
                objectName: "rightRegion"
                anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
                width: layout.sideWidth
                sourceComponent: !page.serverWorkspace ? friendsPlaceholder
                                 : page.activeServer ? channelList : channelPlaceholder
            }
            // Centre.
            Loader {
                id: centreRegion
                objectName: "centreRegion"
                anchors { top: parent.top; bottom: parent.bottom; left: leftRegion.right; right: rightRegion.left
                          leftMargin: Theme.spacing.md; rightMargin: Theme.spacing.md }
                sourceComponent: !page.serverWorkspace ? conversationPlaceholder
                                 : page.centreView === "empty" ? emptyWorkspace
                                 : page.centreView === "voiceStage" ? voiceStage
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
        }
    }

    NotificationCentre {
        objectName: "notificationCentre"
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
        id: channelList
        ChannelListPlaceholder {
            objectName: "channelSidebarPlaceholder"
            server: ViewRecords.activeServer
            channels: ViewRecords.activeChannels
        }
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
        id: inboxPlaceholder
        RegionPlaceholder {
            objectName: "inboxPlaceholder"
            iconName: "bell"
            kicker: I18n.tr.t("social.inbox.kicker")
            title: I18n.tr.t("social.inbox.title")
            body: I18n.tr.t("social.inbox.noConversationsBody")
        }
    }
    Component {
        id: conversationPlaceholder
        RegionPlaceholder {
            objectName: "conversationPlaceholder"
            iconName: "user"
            kicker: I18n.tr.t("social.conversationCenter.emptyKicker")
            title: I18n.tr.t("social.conversationCenter.emptyTitle")
            body: I18n.tr.t("social.conversationCenter.emptyBody")
        }
    }
    Component {
        id: friendsPlaceholder
        RegionPlaceholder {
            objectName: "friendsPlaceholder"
            iconName: "user"
            kicker: I18n.tr.t("social.friendsSidebar.kicker")
            title: I18n.tr.t("social.friendsSidebar.title")
            body: I18n.tr.t("social.friendsSidebar.emptySubtitle")
        }
    }
}
