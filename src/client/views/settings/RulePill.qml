import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// One permission of a rule: its label and state (Allow, Deny or "+"); a click allows a
// neutral or denied permission and denies an allowed one.
AbstractButton {
    id: pill

    property string labelText
    property string description
    // "allow", "deny" or "".
    property string ruleState

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Theme.control.sm
    implicitWidth: row.implicitWidth + 2 * Theme.spacing.md
    Accessible.role: Accessible.Button
    Accessible.name: labelText + ": " + stateText.text
    Accessible.description: description
    Accessible.onPressAction: Press.click(pill)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    MvToolTip {
        visible: pill.hovered && pill.description !== ""
        text: pill.description
    }

    contentItem: Row {
        id: row
        x: Theme.spacing.md
        spacing: Theme.spacing.sm
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.labelText
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        MvText {
            id: stateText
            anchors.verticalCenter: parent.verticalCenter
            text: pill.ruleState === "allow" ? I18n.tr.t("serverSettings.permissions.allowState")
                  : pill.ruleState === "deny" ? I18n.tr.t("serverSettings.permissions.denyState") : "+"
            color: pill.ruleState === "allow" ? Theme.success : pill.ruleState === "deny" ? Theme.dangerText
                                                                                         : Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
        }
    }

    background: Rectangle {
        radius: height / 2
        color: pill.ruleState === "allow" ? Theme.ruleAllowFill
             : pill.ruleState === "deny" ? Theme.ruleDenyFill
             : pill.hovered ? Theme.hoverOverlay : Theme.surfaceRaised
        border.width: 1
        border.color: pill.ruleState === "allow" ? Theme.ruleAllowOutline
                    : pill.ruleState === "deny" ? Theme.ruleDenyOutline : Theme.border
        MvFocusRing {
            visible: pill.visualFocus
            radiusOf: parent.radius
        }
    }
}
