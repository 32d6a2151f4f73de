import QtQuick
import Mirvane.Views

// The pills after a channel's name: people inside, "Connected", unread mentions. Loaded
// only for rows that show one.
Row {
    id: badges

    property var record: ({})

    spacing: Theme.spacing.xs
    SidebarBadge {
        visible: badges.record.occupantCount > 0
        text: String(badges.record.occupantCount || 0)
        tone: "muted"
    }
    SidebarBadge {
        objectName: "connectedBadge"
        visible: badges.record.connectedBadge === true
        text: I18n.tr.t("channelSidebar.voice.connected")
        tone: "success"
    }
    SidebarBadge {
        objectName: "mentionBadge"
        visible: (badges.record.mentionBadge || "") !== ""
        text: badges.record.mentionBadge || ""
        tone: "danger"
    }
}
