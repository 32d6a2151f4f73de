import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// The open conversation's header: avatar, kicker, title, subtitle, chips, the add-people and
// rename actions, the member pills and the safety note.
Rectangle {
    id: header

    signal addPeopleRequested()
    signal renameRequested()

    implicitHeight: column.implicitHeight + 2 * Theme.spacing.md
    color: "transparent"

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing.md }
        spacing: Theme.spacing.sm

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.md
            MvAvatar {
                size: 44
                source: ConversationCentre.avatarUrl
                name: ConversationCentre.avatarText
                userId: ConversationCentre.conversationId
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xxs
                SectionKicker {
                    text: I18n.tr.t(ConversationCentre.isGroup ? "social.conversationCenter.groupConversation"
                                                               : "social.conversationCenter.directMessage")
                }
                MvText {
                    objectName: "conversationTitle"
                    Layout.fillWidth: true
                    text: ConversationCentre.title
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSize.lg
                    font.weight: Font.DemiBold
                }
                MvText {
                    objectName: "conversationSubtitle"
                    Layout.fillWidth: true
                    text: ConversationCentre.subtitle
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
            }
            MvButton {
                objectName: "callButton"
                visible: ConversationCentre.conversationId !== ""
                size: "sm"
                iconName: "headphones"
                text: I18n.tr.t(ConversationCentre.isGroup ? "social.actions.startGroupCall" : "social.actions.call")
                busy: ConversationCall.connecting
                busyText: I18n.tr.t("connection.connecting")
                onClicked: ConversationCall.call()
            }
            MvButton {
                objectName: ConversationCall.inRoom ? "leaveVoiceButton" : "joinVoiceButton"
                visible: ConversationCentre.conversationId !== ""
                size: "sm"
                variant: ConversationCall.inRoom ? "danger" : "secondary"
                text: I18n.tr.t(ConversationCall.inRoom ? "social.actions.leave" : "social.actions.join")
                enabled: !ConversationCall.connecting
                onClicked: ConversationCall.inRoom ? ConversationCall.leave() : ConversationCall.join()
            }
            MvButton {
                objectName: "addPeopleButton"
                visible: ConversationCentre.canAddPeople
                size: "sm"
                variant: "secondary"
                text: I18n.tr.t("social.actions.addPeople")
                onClicked: header.addPeopleRequested()
            }
            MvButton {
                objectName: "renameGroupButton"
                visible: ConversationCentre.canRename
                size: "sm"
                variant: "secondary"
                text: I18n.tr.t("social.actions.renameGroup")
                onClicked: header.renameRequested()
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacing.xs
            MvChip {
                text: I18n.tr.t(ConversationCentre.isGroup ? "social.conversationCenter.groupTypeChip"
                                                           : "social.conversationCenter.directTypeChip")
                focusPolicy: Qt.NoFocus
            }
            MvChip {
                visible: ConversationCall.participants.length > 0
                text: I18n.tr.t("social.inbox.inVoiceCount", { count: ConversationCall.participants.length })
                focusPolicy: Qt.NoFocus
            }
            MvChip {
                visible: ConversationCentre.lastMessageText !== ""
                text: I18n.tr.t("social.friendsCenter.lastMessageAt", { value: ConversationCentre.lastMessageText })
                focusPolicy: Qt.NoFocus
            }
            Repeater {
                objectName: "memberPills"
                model: ConversationCentre.memberPills
                MvChip {
                    required property string modelData
                    text: modelData
                    focusPolicy: Qt.NoFocus
                }
            }
        }

        Flow {
            objectName: "voicePills"
            visible: ConversationCentre.conversationId !== ""
            Layout.fillWidth: true
            spacing: Theme.spacing.xs
            MvText {
                visible: ConversationCall.participants.length === 0
                text: I18n.tr.t("social.conversationCenter.noActiveVoice")
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
            }
            Repeater {
                model: ConversationCall.participants
                MvChip {
                    required property string modelData
                    text: modelData
                    iconName: "mic"
                    focusPolicy: Qt.NoFocus
                }
            }
        }

        MvText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.textMuted
            font.pixelSize: Theme.fontSize.xs
            text: I18n.tr.t("social.conversationCenter.safeChatLabel") + " · "
                  + I18n.tr.t("social.conversationCenter.safeChatBody")
        }
    }
}
