import QtQuick
import Mirvane.Views

// "Pinned" above a pinned message's content.
Rectangle {
    implicitWidth: row.implicitWidth + 2 * Theme.spacing.sm
    implicitHeight: row.implicitHeight + Theme.spacing.xxs * 2
    radius: Theme.radius.pill
    color: Theme.accentSubtle
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.xs
        MvIcon { name: "pin"; size: 12; color: Theme.accentHover; anchors.verticalCenter: parent.verticalCenter }
        MvText {
            id: label
            text: I18n.tr.t("chat.pinnedBadge")
            color: Theme.accentHover
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.DemiBold
        }
    }
}
