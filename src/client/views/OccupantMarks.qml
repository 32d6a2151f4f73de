import QtQuick
import Mirvane.Views

// The marks after a person's name in a voice channel: bot, LIVE (opens or closes their
// share), server mute, microphone off, deafened, muted by us. Loaded only for lines that
// show one.
Row {
    id: marks

    property var record: ({})
    readonly property bool watching: Voice.activeScreenShareUserId === record.userId

    spacing: Theme.spacing.xs
    SidebarBadge {
        visible: marks.record.isBot === true
        text: I18n.tr.t("common.botBadge")
    }
    MvButton {
        objectName: "liveBadge"
        visible: marks.record.live === true
        size: "sm"
        // A badge in the line, not a full button: it leaves the line's own height free.
        implicitHeight: Theme.control.sm - 2 * Theme.spacing.xs
        implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
        leftPadding: Theme.spacing.sm
        rightPadding: Theme.spacing.sm
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 0.5
        variant: marks.watching ? "secondary" : "danger"
        text: I18n.tr.t("channelSidebar.voice.liveBadge")
        Accessible.description: I18n.tr.t(marks.watching ? "channelSidebar.voice.streamClose"
                                                         : "channelSidebar.voice.streamOpen")
        onClicked: ChannelSidebar.toggleWatching(marks.record.userId)
    }
    MuteMark {
        visible: marks.record.serverMuted === true
        danger: true
        label: I18n.tr.t("channelSidebar.voice.serverMuted")
    }
    MuteMark {
        visible: marks.record.micOff === true
        label: I18n.tr.t("channelSidebar.voice.micOff")
    }
    MuteMark {
        visible: marks.record.selfDeafened === true
        danger: true
        iconName: "speakerOff"
        label: I18n.tr.t("channelSidebar.voice.selfDeafened")
    }
    MuteMark {
        visible: marks.record.localMuted === true
        danger: true
        iconName: "speakerOff"
        label: I18n.tr.t("channelSidebar.voice.localMutedTitle")
    }
}
