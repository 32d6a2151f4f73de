import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The menu of a voice occupant: profile, message, invite to another server (a submenu
// beside it), block or unblock, and the member's volume and mute for this client only.
MvMenu {
    id: menu

    // The occupant line's record.
    property var record: ({})
    readonly property bool other: record.isSelf !== true
    readonly property bool person: other && record.isBot !== true
    property var inviteTargets: []
    property bool blocked: false
    property string running: ""

    signal inviteRequested(var record, var targets, real menuX, real menuY)

    objectName: "occupantMenu"
    title: record.name || ""
    width: 232

    onAboutToShow: {
        inviteTargets = person ? ChannelSidebar.inviteTargets(record.userId) : []
        blocked = ChannelSidebar.isBlocked(record.userId)
        running = ""
        volume.value = ChannelSidebar.memberVolume(record.userId)
        localMute.checked = ChannelSidebar.isLocallyMuted(record.userId)
    }

    Connections {
        target: ChannelSidebar
        function onActionFinished(action, ok) {
            if (action !== "block" || menu.running !== "block")
                return
            menu.running = ""
            if (ok)
                menu.close()
        }
    }

    MvMenuItem {
        objectName: "occupantMenuProfile"
        // The member popout arrives with the members panel.
        enabled: false
        iconName: "user"
        text: I18n.tr.t("channelSidebar.voice.openProfile")
    }
    MvMenuItem {
        objectName: "occupantMenuMessage"
        visible: menu.person
        height: visible ? implicitHeight : 0
        text: I18n.tr.t("social.actions.message")
        onTriggered: WorkspacePage.openDirectMessage(menu.record.userId)
    }
    MvMenuItem {
        objectName: "occupantMenuInvite"
        visible: menu.person && menu.inviteTargets.length > 0
        height: visible ? implicitHeight : 0
        iconName: "chevronRight"
        text: I18n.tr.t("channelSidebar.voice.inviteToServer")
        // Stays open: the submenu opens beside it.
        onTriggered: menu.inviteRequested(menu.record, menu.inviteTargets, menu.x, menu.y)
    }
    MvMenuItem {
        objectName: "occupantMenuBlock"
        visible: menu.person
        height: visible ? implicitHeight : 0
        enabled: menu.running === ""
        destructive: !menu.blocked
        text: menu.running === "block" ? I18n.tr.t(menu.blocked ? "social.actions.unblocking" : "social.actions.blocking")
                                       : I18n.tr.t(menu.blocked ? "social.actions.unblock" : "social.actions.block")
        onTriggered: {
            menu.running = "block"
            ChannelSidebar.setMemberBlocked(menu.record.userId, !menu.blocked)
        }
    }
    MenuLine {
        visible: menu.other
    }
    Item {
        visible: menu.other
        width: parent ? parent.width : 220
        height: visible ? audio.implicitHeight : 0
        Column {
            id: audio
            width: parent.width
            padding: Theme.spacing.sm
            spacing: Theme.spacing.xs
            MvText {
                text: I18n.tr.t("moderation.audio.volume") + " · " + Math.round(volume.value) + "%"
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
            MvSlider {
                id: volume
                objectName: "occupantVolume"
                width: parent.width - 2 * Theme.spacing.sm
                from: 0
                to: 200
                stepSize: 1
                Accessible.role: Accessible.Slider
                Accessible.name: I18n.tr.t("moderation.audio.volumeAria")
                onMoved: ChannelSidebar.setMemberVolume(menu.record.userId, value)
            }
        }
    }
    MvMenuItem {
        id: localMute
        objectName: "occupantLocalMute"
        visible: menu.other
        height: visible ? implicitHeight : 0
        checkable: true
        text: I18n.tr.t("moderation.audio.localMute")
        // The click has already toggled it.
        onTriggered: ChannelSidebar.setLocallyMuted(menu.record.userId, checked)
    }
}
