import QtQuick
import Mirvane.Views

// One permission rule in the rules dialog: its target and kind, a remove button (not for
// Everyone), and an allow row and a deny row of permission toggles.
Rectangle {
    id: card

    // {targetType, title, subtitleKey, allow, deny, removable}
    property var rule: ({})
    property int ruleIndex: 0

    implicitHeight: column.implicitHeight + 2 * Theme.spacing.md
    radius: Theme.radius.md
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    Column {
        id: column
        x: Theme.spacing.md
        y: Theme.spacing.md
        width: card.width - 2 * Theme.spacing.md
        spacing: Theme.spacing.sm
        Item {
            width: column.width
            height: titles.implicitHeight
            Column {
                id: titles
                MvText {
                    text: card.rule.title || ""
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                MvText {
                    text: card.rule.subtitleKey ? I18n.tr.t(card.rule.subtitleKey) : ""
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                }
            }
            MvButton {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: card.rule.removable === true
                variant: "ghost"
                size: "sm"
                text: I18n.tr.t("serverSettings.permissions.remove")
                onClicked: ChannelRules.removeRule(card.ruleIndex)
            }
        }
        PermissionToggleRow {
            width: column.width
            ruleIndex: card.ruleIndex
            allowSide: true
            selected: card.rule.allow || []
        }
        PermissionToggleRow {
            width: column.width
            ruleIndex: card.ruleIndex
            allowSide: false
            selected: card.rule.deny || []
        }
    }
}
