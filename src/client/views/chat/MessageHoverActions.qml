import QtQuick
import Mirvane.Views

// The actions over a message, in order: reply, pin or unpin (managers), add reaction,
// report (others' messages), edit and delete (own messages).
Rectangle {
    id: actions

    property bool own: false
    property bool deleted: false
    property bool pinned: false
    property var message: null
    property string channelId
    property string messageId

    signal editRequested()
    signal deleteRequested()
    signal reportRequested()
    signal reactRequested()

    implicitWidth: row.implicitWidth + 2 * Theme.spacing.xxs
    implicitHeight: row.implicitHeight + 2 * Theme.spacing.xxs
    radius: Theme.radius.md
    color: Theme.surfaceRaised
    border.width: 1
    border.color: Theme.borderStrong
    Accessible.role: Accessible.ToolBar

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0
        MvIconButton {
            objectName: "replyAction"
            size: Theme.control.sm
            iconSize: 16
            iconName: "reply"
            label: I18n.tr.t("chat.action.reply")
            onClicked: MessageActions.reply(actions.message)
        }
        MvIconButton {
            objectName: "pinAction"
            visible: ChatList.mayManageMessages
            enabled: MessageActions.runningPins && !MessageActions.isPinRunning(actions.messageId)
            size: Theme.control.sm
            iconSize: 16
            iconName: "pin"
            label: I18n.tr.t(actions.pinned ? "chat.action.unpin" : "chat.action.pin")
            onClicked: MessageActions.togglePin(actions.channelId, actions.messageId)
        }
        MvIconButton {
            objectName: "reactAction"
            visible: ChatList.mayAddReactions && !actions.deleted
            size: Theme.control.sm
            iconSize: 16
            iconName: "smile"
            label: I18n.tr.t("chat.action.react")
            onClicked: actions.reactRequested()
        }
        MvIconButton {
            objectName: "reportAction"
            visible: !actions.own && !actions.deleted
            size: Theme.control.sm
            iconSize: 16
            iconName: "flag"
            label: I18n.tr.t("chat.action.report")
            onClicked: actions.reportRequested()
        }
        MvIconButton {
            objectName: "editAction"
            visible: actions.own && !actions.deleted
            size: Theme.control.sm
            iconSize: 16
            iconName: "edit"
            label: I18n.tr.t("chat.action.edit")
            onClicked: actions.editRequested()
        }
        MvIconButton {
            objectName: "deleteAction"
            visible: actions.own && !actions.deleted
            size: Theme.control.sm
            iconSize: 16
            iconName: "trash"
            destructive: true
            label: I18n.tr.t("chat.action.delete")
            onClicked: actions.deleteRequested()
        }
    }
}
