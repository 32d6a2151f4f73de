import QtQuick
import Mirvane.Views

// The confirmation before a link leaves the program: shown while a link waits in
// LinkRequests. Cancel (or a click outside) drops it; Open hands it to the browser and the
// dialog stays, buttons disabled, until that is done.
MvDialog {
    id: dialog

    readonly property var link: LinkRequests.pendingLink
    readonly property bool wanted: LinkRequests.hasPendingLink
    readonly property string host: link.host ? link.host : ""

    title: I18n.tr.t("externalLink.modal.title")
    message: I18n.tr.t("externalLink.modal.body")
    dismissible: !ExternalLinks.opening

    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onAboutToHide: if (LinkRequests.hasPendingLink && !ExternalLinks.opening) LinkRequests.clearPendingLink()

    MvText {
        width: parent.width
        text: I18n.tr.t("externalLink.modal.kicker")
        color: Theme.accentHover
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
    }
    Rectangle {
        width: parent.width
        implicitHeight: card.implicitHeight + 2 * Theme.spacing.md
        radius: Theme.radius.md
        color: Theme.fieldBackground
        border.width: 1
        border.color: Theme.border
        Column {
            id: card
            x: Theme.spacing.md
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * Theme.spacing.md
            spacing: Theme.spacing.xxs
            MvText {
                objectName: "linkTitle"
                width: parent.width
                text: dialog.link.title ? dialog.link.title : dialog.host !== "" ? dialog.host
                                                                               : I18n.tr.t("externalLink.modal.defaultTitle")
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            MvText {
                objectName: "linkHost"
                visible: dialog.host !== ""
                width: parent.width
                text: dialog.host
                color: Theme.accentHover
                font.pixelSize: Theme.fontSize.sm
            }
            MvText {
                objectName: "linkAddress"
                width: parent.width
                text: dialog.link.url ? dialog.link.url : ""
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    actions: [
        MvButton {
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            enabled: !ExternalLinks.opening
            onClicked: LinkRequests.clearPendingLink()
        },
        MvButton {
            objectName: "openLink"
            text: I18n.tr.t("externalLink.modal.open")
            busy: ExternalLinks.opening
            busyText: I18n.tr.t("externalLink.modal.opening")
            onClicked: ExternalLinks.openPending()
        }
    ]
}
