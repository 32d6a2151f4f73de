import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// The inbox's top entry while a direct message is being started with someone who has no
// conversation yet: it is the selected entry until the first message creates one.
Rectangle {
    id: pending

    property var entry: null

    implicitHeight: row.implicitHeight + 2 * Theme.spacing.sm
    radius: Theme.radius.md
    color: Theme.accentSubtle
    border.width: 1
    border.color: Theme.accentBorder
    activeFocusOnTab: true

    Accessible.role: Accessible.StaticText
    Accessible.name: entry ? entry.name + ", " + I18n.tr.t("social.inbox.newDirectMessage") : ""
    Accessible.selectable: true
    Accessible.selected: true

    MvFocusRing { visible: pending.activeFocus; radiusOf: pending.radius }

    RowLayout {
        id: row
        anchors { fill: parent; margins: Theme.spacing.sm }
        spacing: Theme.spacing.sm
        MvAvatar {
            size: 36
            source: pending.entry ? pending.entry.avatarUrl : ""
            name: pending.entry ? pending.entry.name : ""
            userId: pending.entry ? pending.entry.userId : ""
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.xxs
            MvText {
                Layout.fillWidth: true
                text: pending.entry ? pending.entry.name : ""
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.weight: Font.DemiBold
            }
            MvText {
                text: I18n.tr.t("social.inbox.newDirectMessage")
                color: Theme.accent
                font.pixelSize: Theme.fontSize.xs
            }
            MvText {
                Layout.fillWidth: true
                text: pending.entry ? pending.entry.sharedServerLabel : ""
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize.sm
            }
        }
    }
}
