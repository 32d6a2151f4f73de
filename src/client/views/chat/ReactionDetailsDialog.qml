pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// Who reacted with one emoji of a message; the user can take back their own reaction and
// moderators can remove anyone's, or clear every reaction of the message.
MvDialog {
    id: dialog

    readonly property var entry: ReactionDetails.entry
    readonly property string entryName: entry && entry.name ? entry.name : ""
    readonly property bool ownReacted: entry && entry.reactedByCurrentUser === true

    title: entryName !== "" ? entryName : "Tepki detayları"
    message: entry && entry.count !== undefined ? entry.count + " tepki" : "Tepki listesi"
    width: Math.min(460, parent ? parent.width - 2 * Theme.spacing.xl : 460)

    readonly property bool wanted: ReactionDetails.isOpen
    onWantedChanged: wanted ? open() : close()
    onClosed: if (ReactionDetails.isOpen) ReactionDetails.close()

    Row {
        spacing: Theme.spacing.md
        MvText {
            visible: !(dialog.entry && dialog.entry.kind === "custom")
            text: dialog.entry && dialog.entry.unicodeEmoji ? dialog.entry.unicodeEmoji : ""
            font.pixelSize: Theme.fontSize.xxl
        }
        Image {
            visible: dialog.entry && dialog.entry.kind === "custom"
            width: 32
            height: 32
            source: dialog.entry && dialog.entry.customEmoji ? dialog.entry.customEmoji.imageUrl || "" : ""
            sourceSize.width: 64
            sourceSize.height: 64
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            MvText {
                text: dialog.entry && dialog.entry.customEmoji ? dialog.entry.customEmoji.name || "" : I18n.tr.t("chat.reaction.emojiFallback")
                font.weight: Font.DemiBold
            }
            MvText {
                text: I18n.tr.t("chat.reaction.count", { count: dialog.entry ? dialog.entry.count || 0 : 0 })
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize.sm
            }
        }
    }

    MvText {
        width: parent.width
        visible: ReactionDetails.error !== ""
        text: ReactionDetails.error
        color: Theme.dangerText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    MvText {
        text: I18n.tr.t("chat.reaction.usersTitle")
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
    }
    MvText {
        visible: ReactionDetails.loading
        text: I18n.tr.t("chat.reaction.usersLoading")
        color: Theme.textSecondary
    }
    MvText {
        visible: !ReactionDetails.loading && ReactionDetails.count === 0 && ReactionDetails.error === ""
        text: I18n.tr.t("chat.reaction.usersEmpty")
        color: Theme.textSecondary
    }
    ListView {
        id: users
        objectName: "reactionUsers"
        width: parent.width
        height: Math.min(contentHeight, 280)
        clip: true
        model: ReactionDetails
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("chat.reaction.usersTitle")
        delegate: Item {
            id: userRow
            required property string userId
            required property string displayName
            required property string username
            required property string avatarUrl
            required property bool isCurrentUser
            width: users.width
            height: Theme.control.lg
            Accessible.role: Accessible.ListItem
            Accessible.name: displayName + ", @" + username
            MvAvatar {
                id: userAvatar
                anchors.verticalCenter: parent.verticalCenter
                size: 28
                source: userRow.avatarUrl
                name: userRow.displayName
                userId: userRow.userId
            }
            Column {
                anchors { left: userAvatar.right; leftMargin: Theme.spacing.sm; right: removeButton.left
                          verticalCenter: parent.verticalCenter }
                MvText { width: parent.width; text: userRow.displayName; font.weight: Font.DemiBold; elide: Text.ElideRight }
                MvText { width: parent.width; text: "@" + userRow.username; color: Theme.textMuted; font.pixelSize: Theme.fontSize.xs; elide: Text.ElideRight }
            }
            MvButton {
                id: removeButton
                objectName: "removeUserReaction"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: userRow.isCurrentUser || ChatList.mayManageReactions
                size: "sm"
                variant: userRow.isCurrentUser ? "secondary" : "danger"
                text: I18n.tr.t(userRow.isCurrentUser ? "chat.reaction.remove" : "common.delete")
                onClicked: ReactionDetails.removeUser(userRow.userId)
            }
        }
    }

    actions: [
        MvButton {
            objectName: "clearAllReactions"
            visible: ChatList.mayManageReactions
            variant: "danger"
            size: "sm"
            text: I18n.tr.t("chat.reaction.clearAll")
            onClicked: ReactionDetails.clearAll()
        },
        MvButton {
            objectName: "removeOwnReaction"
            visible: dialog.ownReacted
            variant: "secondary"
            size: "sm"
            text: I18n.tr.t("chat.reaction.removeOwn")
            onClicked: ReactionDetails.removeOwn()
        },
        MvButton {
            variant: "ghost"
            size: "sm"
            text: I18n.tr.t("common.close")
            onClicked: dialog.close()
        }
    ]
}
