import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// One notification in the centre: avatar, kind and time, headline, preview and where it
// happened. Unread entries carry a tint and a dot.
AbstractButton {
    id: entry

    required property var item
    readonly property bool unread: item.isRead !== true
    // Bindings below read the language and the workspace so they follow both.
    readonly property string headline: { I18n.locale; return ViewRecords.notificationHeadline(item) }
    readonly property string preview: { I18n.locale; return ViewRecords.notificationPreview(item) }
    readonly property string contextLine: { ViewRecords.workspaceRevision; return ViewRecords.notificationContext(item) }
    readonly property string kindLabel: I18n.tr.t(ViewRecords.notificationKindKey(item))
    readonly property string timeText: I18n.tr.formatRelativeTime(item.createdAt || "")

    // Closes the centre, marks the entry read when it was unread and opens its target.
    function activate() {
        WorkspacePage.notificationCentreOpen = false
        if (entry.unread)
            WorkspacePage.markNotificationRead(entry.item.id)
        WorkspacePage.openNotification(entry.item)
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: layout.implicitHeight + 2 * Theme.spacing.md
    padding: 0

    Accessible.role: Accessible.Button
    Accessible.name: headline + ". " + preview + ". " + contextLine
    Accessible.description: kindLabel + ", " + timeText
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: Theme.radius.md
        color: entry.down ? Theme.pressOverlay
             : entry.hovered ? Theme.hoverOverlay
             : entry.unread ? Theme.accentFaint : "transparent"
        MvFocusRing { visible: entry.visualFocus; radiusOf: parent.radius }
        Rectangle {
            visible: entry.unread
            x: 0; y: Theme.spacing.md
            width: 3; height: parent.height - 2 * Theme.spacing.md
            radius: 1.5
            color: Theme.accent
        }
    }

    contentItem: Item {
        Row {
            id: layout
            x: Theme.spacing.md
            y: Theme.spacing.md
            width: parent.width - 2 * Theme.spacing.md
            spacing: Theme.spacing.md

            MvAvatar {
                size: 36
                source: entry.item.actorAvatarUrl || ""
                name: ViewRecords.notificationAvatarLetter(entry.item)
                userId: entry.item.actorId || entry.item.id || ""
                ringColor: Theme.surfaceRaised
            }

            Column {
                width: parent.width - 36 - parent.spacing - dot.width - parent.spacing
                spacing: Theme.spacing.xxs

                Row {
                    spacing: Theme.spacing.xs + 2
                    MvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.item.type === "reaction" ? "smile" : "bell"
                        size: 13
                        color: Theme.textMuted
                    }
                    MvText {
                        objectName: "entryKind"
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.kindLabel
                        color: entry.unread ? Theme.accentHover : Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                        font.weight: Font.Bold
                        font.letterSpacing: 0.5
                        font.capitalization: Font.AllUppercase
                    }
                    MvText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "·"
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontSize.xs
                    }
                    MvText {
                        objectName: "entryTime"
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.timeText
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                    }
                }
                MvText {
                    objectName: "entryHeadline"
                    width: parent.width
                    text: entry.headline
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: entry.unread ? Font.DemiBold : Font.Medium
                }
                MvText {
                    objectName: "entryPreview"
                    width: parent.width
                    text: entry.preview
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm + 1
                }
                MvText {
                    objectName: "entryContext"
                    width: parent.width
                    text: entry.contextLine
                    color: Theme.textMuted
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xs + 1
                }
            }

            Rectangle {
                id: dot
                objectName: "entryUnreadDot"
                width: 8; height: 8
                radius: 4
                y: Theme.spacing.xs
                color: Theme.accent
                opacity: entry.unread ? 1 : 0
            }
        }
    }
}
