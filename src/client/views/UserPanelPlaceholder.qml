import QtQuick
import Mirvane.Views

// Where the user panel goes: for now the signed-in user's avatar, name and own presence.
Rectangle {
    id: panel

    readonly property var user: Auth.user
    readonly property string name: user ? (user.displayName || user.username || "") : ""
    // Offline while the hub is down; the status is read here so the binding follows it.
    readonly property string presence: { HubStatus.status; return HubStatus.effectivePresence(PresencePreference.preference) }

    implicitWidth: Math.min(260, row.implicitWidth + 2 * Theme.spacing.sm)
    implicitHeight: 48
    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: name

    Row {
        id: row
        x: Theme.spacing.sm
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.sm

        MvAvatar {
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            name: panel.name
            userId: panel.user ? (panel.user.id || "") : ""
            source: panel.user && panel.user.avatarUrl ? panel.user.avatarUrl : ""
            presence: panel.presence
            presenceLabel: I18n.tr.t(Theme.presenceLabelKey(panel.presence))
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 190)
            MvText {
                objectName: "userName"
                width: Math.min(implicitWidth, 190)
                text: panel.name
                color: Theme.textPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm + 1
                font.weight: Font.DemiBold
            }
            MvText {
                objectName: "userPresence"
                text: I18n.tr.t(Theme.presenceLabelKey(panel.presence))
                color: Theme.presenceColor(panel.presence)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xs + 1
            }
        }
    }
}
