pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// One participant on the voice stage: avatar with a ring while speaking, name, state line,
// and marks for a muted microphone, deafened sound and (for oneself) the connection.
// `participant` is a card record of VoiceSession.participants.
Rectangle {
    id: card

    property var participant: ({})
    readonly property bool speaking: participant.speaking === true
    readonly property string stateText: I18n.tr.t(participant.stateKey || "voice.view.stateReady")

    objectName: "participantCard-" + (participant.userId || "")
    implicitWidth: 200
    implicitHeight: 176
    radius: Theme.radius.lg
    color: speaking ? Theme.successSubtle : Theme.surfaceRaised
    border.width: speaking ? 2 : 1
    border.color: speaking ? Theme.success : Theme.border
    Behavior on color { ColorAnimation { duration: Theme.motion.normal } }
    Accessible.role: Accessible.ListItem
    Accessible.name: (participant.displayName || "") + ", " + stateText

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.spacing.md
        spacing: Theme.spacing.sm

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80; height: 80
            // The speaking ring.
            Rectangle {
                objectName: "speakingRing"
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 3
                border.color: Theme.success
                visible: card.speaking
            }
            MvAvatar {
                anchors.centerIn: parent
                size: 66
                name: card.participant.displayName || ""
                userId: card.participant.userId || ""
                source: card.participant.avatarUrl || ""
                fill: card.participant.avatarColor || Theme.surfaceOverlay
                ringColor: card.color
                Accessible.ignored: true
            }
            // Marks in the lower right corner: microphone off, sound off.
            Row {
                anchors { right: parent.right; bottom: parent.bottom; rightMargin: -6; bottomMargin: -2 }
                spacing: 2
                Repeater {
                    model: [
                        { name: "micOff", shown: card.participant.isMuted === true || card.participant.locallyMuted === true },
                        { name: "headphonesOff", shown: card.participant.isDeafened === true }
                    ]
                    Rectangle {
                        id: mark
                        required property var modelData
                        objectName: "mark-" + modelData.name
                        visible: modelData.shown
                        width: 24; height: 24; radius: 12
                        color: Theme.danger
                        border.width: 2
                        border.color: card.color
                        MvIcon { anchors.centerIn: parent; name: mark.modelData.name; size: 13; color: Theme.textOnAccent; strokeWidth: 2.2 }
                    }
                }
            }
        }

        MvText {
            objectName: "participantName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.participant.displayName || ""
            color: Theme.textPrimary
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacing.xs + 2
            MvText {
                objectName: "participantState"
                anchors.verticalCenter: parent.verticalCenter
                text: card.stateText
                color: card.speaking ? Theme.success
                     : card.participant.locallyMuted || card.participant.isMuted ? Theme.dangerText : Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                font.weight: Font.Medium
            }
            ConnectionBadge {
                objectName: "participantBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.participant.isSelf === true
                badge: VoiceSession.voiceBadge
                activeFocusOnTab: false
            }
        }
    }
}
