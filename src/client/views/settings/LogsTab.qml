pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The logs tab: members in a timeout now, then the moderation log.
Column {
    id: tab

    readonly property var when: ({ day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" })

    spacing: Theme.spacing.lg
    Component.onCompleted: ServerModeration.openLogs()

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.header.moderationKicker")
        title: I18n.tr.t("serverSettings.header.moderationTitle")
        body: I18n.tr.t("serverSettings.header.moderationBody")
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.moderation.activeTitle")
        body: I18n.tr.t("serverSettings.moderation.activeBody")
        chip: I18n.tr.t("serverSettings.moderation.activeCount", { count: timeoutList.count })
        MvText {
            visible: timeoutList.count === 0
            text: I18n.tr.t("serverSettings.moderation.activeEmpty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            id: timeoutList
            model: ServerModeration.timeouts
            delegate: SettingsLine {
                id: timeout
                required property var record
                objectName: "timeoutEntry"
                title: record.displayName || record.username || ""
                subtitle: "@" + (record.username || "")
                details: [I18n.tr.t("serverSettings.moderation.expiresAt",
                                    { value: I18n.tr.formatDateTime(record.timedOutUntil, tab.when) })]
                MvButton {
                    variant: "secondary"
                    size: "sm"
                    busy: ServerModeration.clearingUserId === timeout.record.userId
                    enabled: ServerModeration.clearingUserId === ""
                    busyText: I18n.tr.t("serverSettings.moderation.clearing")
                    text: I18n.tr.t("serverSettings.moderation.clearTimeout")
                    onClicked: ServerModeration.clearTimeout(timeout.record.userId, timeout.record.displayName || timeout.record.username)
                }
            }
        }
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.moderation.logsTitle")
        body: I18n.tr.t("serverSettings.moderation.logsBody")
        MvText {
            visible: ServerModeration.logsLoading || logList.count === 0
            text: I18n.tr.t(ServerModeration.logsLoading ? "serverSettings.moderation.logsLoading"
                                                         : "serverSettings.moderation.logsEmpty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            id: logList
            model: ServerModeration.logs
            delegate: SettingsLine {
                required property var record
                objectName: "logEntry"
                title: ServerModeration.actionText(record.actionType || "")
                subtitle: record.createdAt ? I18n.tr.formatDateTime(record.createdAt, tab.when) : ""
                details: {
                    const lines = [(record.actorDisplayName || "") + " -> " + (record.targetDisplayName || "")]
                    if (record.reason)
                        lines.push(record.reason)
                    return lines
                }
            }
        }
    }
}
