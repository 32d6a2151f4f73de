pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The centre of a voice channel: its name and topic, whether this is the session's
// stage, and either one card per participant (in the session's channel) or an empty card
// with the join button. Everything comes from Voice and VoiceSession.
Rectangle {
    id: stage

    readonly property var channel: ViewRecords.activeChannel
    readonly property string channelId: channel ? (channel.id || "") : ""
    readonly property bool inThis: channelId !== "" && Voice.activeScope === "channel"
                                   && Voice.activeChannelId === channelId
    readonly property int count: VoiceSession.participants.count

    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: channel ? (channel.name || "") : ""

    // A small status pill: a dot and a word.
    component Pill: Rectangle {
        id: pill
        property string text
        property color tint: Theme.textSecondary
        implicitWidth: pillRow.implicitWidth + 2 * Theme.spacing.sm + 2
        implicitHeight: Theme.control.sm - 4
        radius: height / 2
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.border
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: Theme.spacing.xs + 2
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 7; height: 7; radius: 3.5; color: pill.tint }
            MvText {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.text
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xs + 1
                font.weight: Font.Medium
            }
        }
    }

    component Kicker: MvText {
        color: Theme.accent
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
    }

    // Header.
    Item {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: Theme.spacing.lg }
        height: Math.max(titleColumn.implicitHeight, actions.implicitHeight)

        Rectangle {
            id: headerIcon
            anchors { left: parent.left; top: parent.top }
            width: 44; height: 44
            radius: Theme.radius.lg
            color: stage.inThis ? Theme.accentSubtle : Theme.surfaceRaised
            border.width: 1
            border.color: stage.inThis ? Theme.accentBorder : Theme.border
            MvIcon { anchors.centerIn: parent; name: "mic"; size: 22; color: stage.inThis ? Theme.accent : Theme.textMuted }
        }
        Column {
            id: titleColumn
            anchors { left: headerIcon.right; leftMargin: Theme.spacing.md; right: actions.left; rightMargin: Theme.spacing.md
                      top: parent.top }
            spacing: Theme.spacing.xxs
            Kicker { width: parent.width; text: I18n.tr.t("voice.view.kicker") }
            MvText {
                objectName: "stageTitle"
                width: parent.width
                text: stage.channel ? (stage.channel.name || "") : ""
                color: Theme.textPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xl
                font.weight: Font.DemiBold
            }
            MvText {
                objectName: "stageSubtitle"
                width: parent.width
                text: stage.channel && stage.channel.topic ? stage.channel.topic : WorkspacePage.focusText
                visible: text !== ""
                color: Theme.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm + 1
            }
            Row {
                topPadding: Theme.spacing.xs
                spacing: Theme.spacing.sm
                Pill {
                    objectName: "stageChip"
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tr.t(stage.inThis ? "voice.view.liveChip" : "voice.view.idleChip")
                    tint: stage.inThis ? Theme.success : Theme.textMuted
                }
                Pill {
                    objectName: "statusChip"
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tr.t(Voice.connecting ? "voice.view.chipConnecting"
                                    : stage.inThis ? "voice.view.chipConnected" : "voice.view.chipReady")
                    tint: Voice.connecting ? Theme.warning : stage.inThis ? Theme.success : Theme.accent
                }
                ConnectionBadge {
                    objectName: "stageVoiceBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: stage.inThis
                    badge: VoiceSession.voiceBadge
                }
            }
        }
        MvButton {
            id: actions
            objectName: "stageLeaveButton"
            anchors { right: parent.right; top: parent.top }
            visible: stage.inThis
            width: visible ? implicitWidth : 0
            variant: "danger"
            size: "sm"
            iconName: "phoneOff"
            text: I18n.tr.t("voice.view.leave")
            onClicked: VoiceSession.leaveStage()
        }
    }

    Rectangle {
        id: divider
        anchors { top: header.bottom; topMargin: Theme.spacing.lg; left: parent.left; right: parent.right }
        height: 1
        color: Theme.border
    }

    Flickable {
        id: body
        anchors { top: divider.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 2 * Theme.spacing.lg
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content
            x: Theme.spacing.lg
            y: Theme.spacing.lg
            width: body.width - 2 * Theme.spacing.lg
            spacing: Theme.spacing.md

            Row {
                width: parent.width
                spacing: Theme.spacing.sm
                MvText {
                    objectName: "participantsTitle"
                    anchors.baseline: participantsNote.baseline
                    text: I18n.tr.t("voice.view.participantsTitle")
                    color: Theme.textPrimary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md + 1
                    font.weight: Font.DemiBold
                }
                MvText {
                    id: participantsNote
                    objectName: "participantsNote"
                    width: Math.min(implicitWidth, parent.width - x)
                    text: stage.inThis ? I18n.tr.t("voice.view.participantsConnected", { count: stage.count })
                                       : I18n.tr.t("voice.view.participantsPending")
                    color: Theme.textMuted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                }
            }

            Flow {
                id: cards
                objectName: "participantCards"
                width: parent.width
                visible: stage.inThis && stage.count > 0
                spacing: Theme.spacing.md
                // As many equal columns as fit at 180 px or more.
                readonly property int columns: Math.max(1, Math.floor((width + spacing) / (180 + spacing)))
                readonly property real cardWidth: (width - (columns - 1) * spacing) / columns
                Repeater {
                    model: stage.inThis ? VoiceSession.participants : null
                    VoiceParticipantCard {
                        required property var record
                        participant: record
                        width: cards.cardWidth
                    }
                }
            }

            Rectangle {
                objectName: "emptyStage"
                width: parent.width
                visible: !stage.inThis || stage.count === 0
                implicitHeight: emptyColumn.implicitHeight + 2 * Theme.spacing.xl
                radius: Theme.radius.lg
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.border
                Column {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 2 * Theme.spacing.xl, 420)
                    spacing: Theme.spacing.sm
                    Kicker {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.tr.t("voice.view.emptyKicker")
                    }
                    MvText {
                        objectName: "emptyTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.tr.t(stage.inThis ? "voice.view.emptyAlone" : "voice.view.emptyReady")
                        color: Theme.textPrimary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.lg
                        font.weight: Font.DemiBold
                    }
                    MvText {
                        objectName: "emptyBody"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.tr.t(stage.inThis ? "voice.view.emptyJoined" : "voice.view.emptyIdle")
                        color: Theme.textSecondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.sm + 1
                    }
                    Item { width: 1; height: Theme.spacing.xs }
                    MvButton {
                        objectName: "stageJoinButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !stage.inThis
                        iconName: "mic"
                        text: I18n.tr.t("voice.view.join")
                        busy: Voice.connecting
                        busyText: I18n.tr.t("voice.view.joining")
                        enabled: !Voice.connecting
                        onClicked: VoiceSession.join(stage.channelId)
                    }
                }
            }

            Rectangle {
                objectName: "controlsCard"
                width: parent.width
                visible: stage.inThis
                implicitHeight: controlsRow.implicitHeight + 2 * Theme.spacing.md
                radius: Theme.radius.lg
                color: Theme.accentFaint
                border.width: 1
                border.color: Theme.accentBorder
                Row {
                    id: controlsRow
                    x: Theme.spacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * Theme.spacing.md
                    spacing: Theme.spacing.md
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36; height: 36
                        radius: Theme.radius.md
                        color: Theme.accentSubtle
                        MvIcon { anchors.centerIn: parent; name: "settings"; size: 18; color: Theme.accent }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 36 - parent.spacing
                        spacing: Theme.spacing.xxs
                        Kicker { width: parent.width; text: I18n.tr.t("voice.view.controlsKicker") }
                        MvText {
                            width: parent.width
                            text: I18n.tr.t("voice.view.controlsTitle")
                            color: Theme.textPrimary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.md
                            font.weight: Font.DemiBold
                        }
                        MvText {
                            width: parent.width
                            text: I18n.tr.t("voice.view.controlsBody")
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
    }
}
