import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// An image attachment: the picture (decoded no larger than shown, fitted into a box of
// fixed height) and its name and size.
// The picture is asked for at a fresh address when shown; the stored one stands in until
// it arrives, and when it fails.
AbstractButton {
    id: imageButton

    required property var modelData
    readonly property var attachment: modelData
    property string channelId
    property string messageId
    property real maxWidth: 360
    property string freshAddress
    readonly property string address: freshAddress !== "" ? freshAddress : (attachment.url || "")

    signal opened(var attachment)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: Math.min(maxWidth, 360)
    implicitHeight: picture.height + caption.implicitHeight + Theme.spacing.xs
    Accessible.role: Accessible.Button
    Accessible.name: I18n.tr.t("chat.imagePreviewButtonAria") + ": " + (attachment.fileName || "")
    Accessible.onPressAction: Press.click(imageButton)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: opened(attachment)
    Component.onCompleted: if (attachment.id) MessageActions.requestImageAddress(channelId, messageId, attachment.id)

    Connections {
        target: MessageActions
        function onImageAddressReady(attachmentId: string, url: string) {
            if (attachmentId === imageButton.attachment.id && url !== "")
                imageButton.freshAddress = url
        }
    }

    contentItem: Item {}
    background: Column {
        spacing: Theme.spacing.xs
        Rectangle {
            id: picture
            width: imageButton.implicitWidth
            // One height before and after the picture arrives: a row that grew once laid
            // out would push a list that sat at the bottom away from it.
            height: 180
            radius: Theme.radius.md
            color: Theme.surfaceRaised
            border.width: 1
            border.color: imageButton.hovered ? Theme.borderStrong : Theme.border
            clip: true
            Image {
                id: image
                anchors.fill: parent
                anchors.margins: 1
                source: imageButton.address
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 720
                sourceSize.height: 480
            }
            MvSpinner {
                anchors.centerIn: parent
                visible: image.status === Image.Loading
                color: Theme.textMuted
            }
            MvFocusRing { visible: imageButton.visualFocus }
        }
        MvText {
            id: caption
            width: picture.width
            text: (imageButton.attachment.fileName || "") + " · " + (imageButton.attachment.sizeText || "")
            color: Theme.textMuted
            font.pixelSize: Theme.fontSize.xs
            elide: Text.ElideMiddle
        }
    }
}
