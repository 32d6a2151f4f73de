pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The centre while a stream is open: who is live and where, the picture (or a waiting
// card until it arrives), and the controls for the own stream or someone else's. The
// focus toggle (or a double click on the picture) asks the workspace to give the view
// the whole page.
Rectangle {
    id: view

    readonly property var share: VoiceSession.screenShare
    readonly property var active: share.active
    readonly property bool own: active.isLocal === true
    readonly property bool hasVideo: active.hasVideoTrack === true
    property bool focused: false

    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: title.text

    component Kicker: MvText {
        color: Theme.accent
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Header.
    Item {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: Theme.spacing.lg }
        height: Math.max(titleColumn.implicitHeight, headerActions.implicitHeight)

        Column {
            id: titleColumn
            anchors { left: parent.left; right: headerActions.left; rightMargin: Theme.spacing.md; top: parent.top }
            spacing: Theme.spacing.xxs
            Kicker { objectName: "shareKicker"; width: parent.width; text: I18n.tr.t("voice.screenShareView.liveKicker") }
            MvText {
                id: title
                objectName: "shareTitle"
                width: parent.width
                text: view.own ? I18n.tr.t("voice.screenShareView.localTitle")
                               : I18n.tr.t("voice.screenShareView.remoteTitle", { name: view.active.displayName || "" })
                color: Theme.textPrimary
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xl
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MvText {
                objectName: "shareSubtitle"
                width: parent.width
                text: (view.active.surfaceLabel || "") + " · " + view.share.channelName
                color: Theme.textSecondary
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm + 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: headerActions
            anchors { right: parent.right; top: parent.top }
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "shareFocusToggle"
                size: "sm"
                variant: "secondary"
                text: I18n.tr.t(view.focused ? "voice.screenShareView.fullscreenOff" : "voice.screenShareView.fullscreenOn")
                onClicked: view.focused = !view.focused
            }
            SidebarBadge {
                objectName: "sharePeopleChip"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.tr.t("voice.screenShareView.peopleChip", { count: view.share.peopleCount })
            }
            SidebarBadge {
                objectName: "shareLiveChip"
                anchors.verticalCenter: parent.verticalCenter
                tone: "danger"
                text: I18n.tr.t("voice.screenShareView.liveChip")
            }
            MvButton {
                objectName: "shareReturnChat"
                visible: !view.own
                size: "sm"
                variant: "ghost"
                text: I18n.tr.t("voice.screenShareView.returnChat")
                onClicked: VoiceSession.watchScreenShare("")
            }
        }
    }

    // Stage.
    Rectangle {
        id: stageArea
        objectName: "shareStage"
        anchors { top: header.bottom; topMargin: Theme.spacing.lg; left: parent.left; right: parent.right
                  bottom: footer.top; bottomMargin: Theme.spacing.md; leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.lg }
        radius: Theme.radius.md
        color: Theme.backdrop
        clip: true

        ScreenShareVideo {
            id: video
            objectName: "shareVideo"
            anchors.fill: parent
            visible: view.hasVideo
            room: view.hasVideo ? Voice.room : null
            userId: view.active.userId || ""
            Accessible.role: Accessible.Graphic
            Accessible.name: title.text
        }
        MouseArea {
            anchors.fill: parent
            visible: view.hasVideo
            acceptedButtons: Qt.LeftButton
            onDoubleClicked: view.focused = !view.focused
        }
        Column {
            objectName: "shareWaiting"
            visible: !view.hasVideo
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacing.xl, 420)
            spacing: Theme.spacing.xs
            Kicker { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: I18n.tr.t("voice.screenShareView.waitingKicker") }
            MvText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: I18n.tr.t("voice.screenShareView.waitingTitle")
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.lg
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MvText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: I18n.tr.t("voice.screenShareView.waitingBody")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // Controls and hint.
    Column {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacing.lg }
        spacing: Theme.spacing.sm
        Row {
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "shareSettingsButton"
                visible: view.own
                size: "sm"
                variant: "secondary"
                iconName: "settings"
                text: I18n.tr.t("voice.screenShareView.settings")
                onClicked: VoiceSession.openScreenShareSettings()
            }
            MvButton {
                objectName: "shareStopButton"
                visible: view.own
                size: "sm"
                variant: "danger"
                text: I18n.tr.t("voice.screenShareView.stop")
                onClicked: VoiceSession.stopScreenShare()
            }
            MvButton {
                objectName: "shareLeaveStream"
                visible: !view.own
                size: "sm"
                variant: "secondary"
                text: I18n.tr.t("voice.screenShareView.leaveStream")
                onClicked: VoiceSession.watchScreenShare("")
            }
            MvButton {
                objectName: "shareLeaveChannel"
                size: "sm"
                variant: "danger"
                iconName: "phoneOff"
                text: I18n.tr.t("voice.screenShareView.leaveChannel")
                onClicked: VoiceSession.leaveStage()
            }
        }
        MvText {
            objectName: "shareHint"
            width: parent.width
            visible: view.share.hintKey !== ""
            text: view.share.hintKey !== "" ? I18n.tr.t(view.share.hintKey) : ""
            color: Theme.textMuted
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs + 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
