import QtQuick
import Mirvane.Views

// Tells a signed-in user that the live connection is down. Hidden while connected; while
// connecting it says so with a disabled button; otherwise it offers Reconnect, which asks the
// hub to start again and reads "Connecting..." while the hub control's attempt runs.
Rectangle {
    id: banner

    // The stage shows it only while signed in.
    property bool shown: true
    readonly property string status: HubStatus.status
    readonly property bool connecting: status === "connecting"

    visible: shown && status !== "connected"
    width: Math.min(640, parent ? parent.width - 2 * Theme.spacing.xl : 640)
    implicitHeight: row.implicitHeight + 2 * Theme.spacing.md
    radius: Theme.radius.lg
    color: Theme.surfaceRaised
    border.width: 1
    border.color: connecting ? Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.5)
                             : Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.55)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title.text + ". " + body.text

    Row {
        id: row
        x: Theme.spacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 2 * Theme.spacing.md
        spacing: Theme.spacing.md

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 36; height: 36
            radius: Theme.radius.md
            color: banner.connecting ? Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.16) : Theme.dangerSubtle
            MvIcon {
                anchors.centerIn: parent
                name: banner.connecting ? "sync" : "wifiOff"
                size: 20
                color: banner.connecting ? Theme.warning : Theme.dangerText
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36 - button.width - 2 * parent.spacing
            spacing: Theme.spacing.xxs
            Row {
                spacing: Theme.spacing.sm
                MvText {
                    id: title
                    objectName: "bannerTitle"
                    text: I18n.tr.t(banner.connecting ? "connection.reconnectingTitle" : "connection.disconnectedTitle")
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: note.implicitWidth + 2 * Theme.spacing.sm
                    implicitHeight: note.implicitHeight + 4
                    radius: Theme.radius.pill
                    color: Theme.surfaceOverlay
                    MvText {
                        id: note
                        objectName: "bannerNote"
                        anchors.centerIn: parent
                        text: banner.connecting ? "sync" : "offline"
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.6
                        font.capitalization: Font.AllUppercase
                    }
                }
            }
            MvText {
                id: body
                objectName: "bannerBody"
                width: parent.width
                text: I18n.tr.t(banner.connecting ? "connection.reconnectingBody" : "connection.disconnectedBody")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }

        MvButton {
            id: button
            objectName: "bannerButton"
            anchors.verticalCenter: parent.verticalCenter
            variant: banner.connecting ? "secondary" : "primary"
            size: "sm"
            enabled: !banner.connecting
            // The attempt's own state: it ends however the attempt ends, also when the
            // status never left "disconnected" (a restart without a token).
            busy: Hub.reconnecting
            busyText: I18n.tr.t("connection.connecting")
            text: I18n.tr.t(banner.connecting ? "connection.connecting" : "connection.reconnect")
            onClicked: Hub.reconnect()
        }
    }
}
