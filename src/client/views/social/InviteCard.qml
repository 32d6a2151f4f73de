import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// A server invite sent as a message: the server, its member count, the invite's state and
// Join (or Open for a server the user is in). Unusable invites keep the button disabled.
Rectangle {
    id: card

    property string code
    readonly property var info: InviteCards.cards[code] || ({ state: "loading" })
    readonly property bool ready: info.state === "ready"
    readonly property bool opening: info.opening === true

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 2 * Theme.spacing.md
    radius: Theme.radius.md
    color: Theme.surfaceRaised
    border.width: 1
    border.color: Theme.border

    Accessible.role: Accessible.Grouping
    Accessible.name: I18n.tr.t("social.inviteCard.kicker") + (ready ? ", " + info.serverName : "")

    Component.onCompleted: InviteCards.request(code)
    onCodeChanged: InviteCards.request(code)

    ColumnLayout {
        id: column
        anchors { fill: parent; margins: Theme.spacing.md }
        spacing: Theme.spacing.sm

        SectionKicker { text: I18n.tr.t("social.inviteCard.kicker") }

        MvText {
            objectName: "inviteStatus"
            visible: !card.ready
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: card.info.state === "loading" ? Theme.textSecondary : Theme.dangerText
            text: card.info.state === "loading" ? I18n.tr.t("social.inviteCard.loading")
                                                  : I18n.tr.t("social.inviteCard.unavailable")
        }

        RowLayout {
            visible: card.ready
            Layout.fillWidth: true
            spacing: Theme.spacing.md
            MvAvatar {
                size: 44
                source: card.info.iconUrl || ""
                name: card.info.avatarText || ""
                userId: card.info.serverId || ""
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xxs
                MvText {
                    objectName: "inviteServerName"
                    Layout.fillWidth: true
                    text: card.info.serverName || ""
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font.weight: Font.DemiBold
                }
                MvText {
                    text: I18n.tr.t("common.membersCount", { count: card.info.memberCount || 0 })
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
                MvText {
                    objectName: "inviteStatusLine"
                    text: card.ready ? I18n.tr.t(card.info.statusKey) : ""
                    color: card.info.usable ? Theme.success : Theme.dangerText
                    font.pixelSize: Theme.fontSize.xs
                }
            }
            MvButton {
                objectName: "inviteJoin"
                size: "sm"
                text: I18n.tr.t(card.info.isMember ? "social.actions.open" : "social.actions.join")
                busy: card.opening
                busyText: I18n.tr.t("social.inviteCard.opening")
                enabled: card.info.usable === true
                onClicked: InviteCards.join(card.code)
            }
        }
    }
}
