import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvane.Views
import "../components/Press.js" as Press

// One conversation of the inbox: avatar ("GR" for groups), title, time, type, voice chip,
// unread badge and the last message preview. Selecting it selects the conversation.
AbstractButton {
    id: row

    property var entry: ({})
    property bool isCurrent: false
    readonly property bool selected: SocialNavigation.selectedConversationId === entry.id

    objectName: "inboxEntry_" + entry.id
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: content.implicitHeight + 2 * Theme.spacing.sm
    padding: Theme.spacing.sm

    Accessible.role: Accessible.Button
    Accessible.name: entry.title + ", " + entry.preview
    Accessible.description: entry.unreadCount > 0 ? String(entry.unreadCount) : ""
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: Press.click(row)
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    onClicked: SocialNavigation.selectConversation(entry.id)

    background: Rectangle {
        radius: Theme.radius.md
        color: row.selected ? Theme.accentSubtle : row.hovered ? Theme.hoverOverlay : "transparent"
        MvFocusRing { visible: row.activeFocus; radiusOf: parent.radius }
    }

    contentItem: RowLayout {
        id: content
        spacing: Theme.spacing.sm
        MvAvatar {
            Layout.alignment: Qt.AlignTop
            size: 36
            name: row.entry.avatarText || ""
            userId: row.entry.id || ""
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing.xxs
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                MvText {
                    objectName: "entryTitle"
                    Layout.fillWidth: true
                    text: row.entry.title || ""
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font.weight: row.entry.unreadCount > 0 ? Font.Bold : Font.DemiBold
                }
                MvText {
                    text: row.entry.timeText || ""
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.xs
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                MvText {
                    text: I18n.tr.t(row.entry.type === "group" ? "social.inbox.groupLabel" : "social.inbox.directLabel")
                    color: Theme.accent
                    font.pixelSize: Theme.fontSize.xs
                    font.weight: Font.Medium
                }
                MvText {
                    visible: row.entry.voiceCount > 0
                    text: I18n.tr.t("social.inbox.inVoiceCount", { count: row.entry.voiceCount || 0 })
                    color: Theme.success
                    font.pixelSize: Theme.fontSize.xs
                }
                Item { Layout.fillWidth: true }
                MvBadge {
                    objectName: "unreadBadge"
                    count: row.entry.unreadCount || 0
                }
            }
            MvText {
                objectName: "entryPreview"
                Layout.fillWidth: true
                text: row.entry.preview || ""
                wrapMode: Text.Wrap
                color: row.entry.unreadCount > 0 ? Theme.textPrimary : Theme.textSecondary
                font.pixelSize: Theme.fontSize.sm
            }
        }
    }
}
