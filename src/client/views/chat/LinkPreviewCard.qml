import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// A link's preview card: site, title, description, address and the image. The whole card
// is a button that asks for the external-link confirmation with the card's title.
AbstractButton {
    id: card

    // {siteLine, title, description, url, imageUrl}
    property var preview: null

    readonly property string url: preview && preview.url ? preview.url : ""

    implicitHeight: Math.max(column.implicitHeight, media.height) + 2 * Theme.spacing.md
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Link
    Accessible.name: (preview && preview.title ? preview.title : url)
    Accessible.description: url
    Accessible.onPressAction: Press.click(card)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    onClicked: LinkRequests.requestLinkOpen(url, preview && preview.title ? preview.title : "")

    background: Rectangle {
        radius: Theme.radius.md
        color: card.hovered ? Theme.surfaceOverlay : Theme.surfaceRaised
        border.width: 1
        border.color: Theme.border
        Rectangle {
            width: 3
            radius: 1.5
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: Theme.spacing.sm }
            color: Theme.accent
        }
        MvFocusRing { visible: card.visualFocus }
    }

    contentItem: Item {
        Column {
            id: column
            anchors { left: parent.left; right: media.left; top: parent.top
                      leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.md; topMargin: Theme.spacing.md }
            spacing: Theme.spacing.xxs
            MvText {
                width: parent.width
                text: card.preview ? card.preview.siteLine || "" : ""
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            MvText {
                width: parent.width
                text: card.preview ? card.preview.title || "" : ""
                color: Theme.accentHover
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            MvText {
                width: parent.width
                visible: text !== ""
                text: card.preview ? card.preview.description || "" : ""
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize.sm
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            MvText {
                width: parent.width
                text: card.url
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
                elide: Text.ElideMiddle
            }
        }
        Rectangle {
            id: media
            anchors { right: parent.right; top: parent.top; margins: Theme.spacing.md }
            width: 72
            height: 72
            radius: Theme.radius.sm
            color: Theme.surfaceOverlay
            clip: true
            Image {
                anchors.fill: parent
                source: card.preview && card.preview.imageUrl ? card.preview.imageUrl : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 144
                sourceSize.height: 144
            }
            MvIcon {
                anchors.centerIn: parent
                visible: !(card.preview && card.preview.imageUrl)
                name: "link"
                color: Theme.textMuted
                size: 24
            }
        }
    }
}
