pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The bans tab: every ban with its state; active ones can be lifted.
Column {
    id: tab

    readonly property var when: ({ day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" })

    spacing: Theme.spacing.lg
    Component.onCompleted: ServerModeration.openBans()

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.header.bansKicker")
        title: I18n.tr.t("serverSettings.header.bansTitle")
        body: I18n.tr.t("serverSettings.header.bansBody")
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.bans.title")
        body: I18n.tr.t("serverSettings.bans.body")
        chip: I18n.tr.t("serverSettings.bans.activeCount", { count: ServerModeration.activeBanCount })
        MvText {
            visible: ServerModeration.bansLoading || banList.count === 0
            text: I18n.tr.t(ServerModeration.bansLoading ? "serverSettings.bans.loading" : "serverSettings.bans.empty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            id: banList
            model: ServerModeration.bans
            delegate: SettingsLine {
                id: ban
                required property var record
                objectName: "banEntry"
                title: record.displayName || record.username || ""
                subtitle: "@" + (record.username || "")
                details: {
                    const lines = [
                        I18n.tr.t("serverSettings.bans.createdBy", { name: record.actorDisplayName || "" }),
                        I18n.tr.t("serverSettings.bans.status") + ": "
                            + I18n.tr.t(record.isActive ? "serverSettings.bans.statusActive"
                                                        : "serverSettings.bans.statusLifted"),
                        I18n.tr.t("serverSettings.bans.createdAt", { value: I18n.tr.formatDateTime(record.createdAt, tab.when) })
                    ]
                    if (!record.isActive && record.liftedAt)
                        lines.push(I18n.tr.t("serverSettings.bans.liftedAt",
                                             { value: I18n.tr.formatDateTime(record.liftedAt, tab.when) }))
                    if (record.reason)
                        lines.push(I18n.tr.t("serverSettings.bans.reason", { value: record.reason }))
                    return lines
                }
                MvChip {
                    visible: !ban.record.isActive
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tr.t("serverSettings.bans.archive")
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.StaticText
                }
                MvButton {
                    visible: ban.record.isActive
                    objectName: "liftBan"
                    variant: "secondary"
                    size: "sm"
                    busy: ServerModeration.liftingUserId === ban.record.userId
                    enabled: ServerModeration.liftingUserId === ""
                    busyText: I18n.tr.t("serverSettings.bans.lifting")
                    text: I18n.tr.t("serverSettings.bans.lift")
                    onClicked: ServerModeration.liftBan(ban.record.userId, ban.record.displayName || ban.record.username)
                }
            }
        }
    }
}
