pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// A message's attachments: images as buttons that open the viewer, other files with
// their size and a save (or download) button.
Column {
    id: list

    property var attachments: []
    property string channelId
    property string messageId

    signal imageOpened(var attachment)

    spacing: Theme.spacing.sm
    Accessible.role: Accessible.List
    Accessible.name: I18n.tr.t("chat.attachmentsAria")

    Repeater {
        model: list.attachments.filter(a => a.isImage)
        delegate: ImageAttachment {
            channelId: list.channelId
            messageId: list.messageId
            maxWidth: list.width
            onOpened: attachment => list.imageOpened(attachment)
        }
    }
    Repeater {
        model: list.attachments.filter(a => !a.isImage)
        delegate: FileAttachment {
            channelId: list.channelId
            messageId: list.messageId
            maxWidth: list.width
        }
    }
}
