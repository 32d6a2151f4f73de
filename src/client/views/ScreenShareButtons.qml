import QtQuick
import Mirvane.Views

// The user panel's stream buttons in a voice channel session: the stream settings (marked
// while live, unusable without the right when not live) and, while live, end the stream.
// Their titles are the panel's fixed Turkish texts.
Row {
    id: buttons

    readonly property var share: VoiceSession.screenShare

    visible: share.channelScope === true
    spacing: Theme.spacing.xxs

    MvIconButton {
        objectName: "screenShareButton"
        iconName: "screen"
        label: "Ekran paylaşımı"
        Accessible.description: buttons.share.panelTitle
        toolTipText: buttons.share.panelTitle
        checked: buttons.share.sharing === true
        enabled: buttons.share.sharing === true || buttons.share.canShare === true
        onClicked: VoiceSession.openScreenShareSettings()
    }
    MvIconButton {
        objectName: "screenShareStopButton"
        visible: buttons.share.sharing === true
        iconName: "screenOff"
        label: "Yayını bitir"
        destructive: true
        onClicked: VoiceSession.stopScreenShare()
    }
}
