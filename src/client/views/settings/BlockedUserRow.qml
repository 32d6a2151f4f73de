import QtQuick
import Mirvane.Views

// One blocked user: avatar, name, "@" username, when they were blocked, and unblock.
Rectangle {
    id: row

    required property var record
    readonly property string userId: record.userId || ""
    readonly property string name: record.displayName || record.username || ""
    readonly property bool unblocking: ProfileSettings.unblockingUserId === userId

    implicitHeight: Theme.control.lg + Theme.spacing.md
    radius: Theme.radius.md
    color: Theme.fieldBackground
    border.width: 1
    border.color: Theme.border

    MvAvatar {
        id: avatar
        x: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        size: 32
        name: row.name
        userId: row.userId
        source: row.record.avatarUrl || ""
    }
    Column {
        anchors { left: avatar.right; leftMargin: Theme.spacing.md; right: unblock.left; rightMargin: Theme.spacing.md
                  verticalCenter: parent.verticalCenter }
        MvText {
            width: parent.width
            text: row.name
            color: Theme.textPrimary
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
        }
        MvText {
            width: parent.width
            text: "@" + (row.record.username || "") + " · "
                  + I18n.tr.t("settings.profile.blockedAt", { value: I18n.tr.formatDate(row.record.blockedAt || "") })
            color: Theme.textMuted
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs + 1
        }
    }
    MvButton {
        id: unblock
        objectName: "unblock-" + row.userId
        anchors { right: parent.right; rightMargin: Theme.spacing.md; verticalCenter: parent.verticalCenter }
        size: "sm"
        variant: "secondary"
        text: I18n.tr.t("settings.profile.unblock")
        busy: row.unblocking
        busyText: I18n.tr.t("settings.profile.unblocking")
        enabled: ProfileSettings.unblockingUserId === "" || row.unblocking
        onClicked: ProfileSettings.unblock(row.userId)
    }
}
