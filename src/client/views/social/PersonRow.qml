import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// A person in the friends panel: avatar, name, "@" username, presence label in its colour
// and an optional trailing line; actions go into the row's end.
RowLayout {
    id: row

    property string userId
    property string name
    property string username
    property string avatarUrl
    property string status
    property string extra
    default property alias actions: actionRow.data

    spacing: Theme.spacing.sm

    MvAvatar {
        size: 32
        source: row.avatarUrl
        name: row.name
        userId: row.userId
        presence: Theme.presenceValue(row.status)
        presenceLabel: I18n.tr.t(Theme.presenceLabelKey(row.status))
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        MvText {
            Layout.fillWidth: true
            text: row.name
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font.weight: Font.DemiBold
        }
        MvText {
            Layout.fillWidth: true
            text: "@" + row.username
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.xs
        }
        MvText {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSize.xs
            color: Theme.presenceColor(row.status)
            text: I18n.tr.t(Theme.presenceLabelKey(row.status)) + (row.extra !== "" ? " / " + row.extra : "")
        }
    }
    Row {
        id: actionRow
        spacing: Theme.spacing.xxs
    }
}
