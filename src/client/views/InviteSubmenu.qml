import QtQuick
import Mirvane.Views

// Beside the occupant menu: the servers the member can be invited to. While an invite is
// sent the entry shows "…" and every entry is disabled; success closes both menus.
MvMenu {
    id: menu

    property var record: ({})
    property var targets: []

    signal done()

    objectName: "inviteSubmenu"
    title: I18n.tr.t("channelSidebar.voice.inviteToServer")
    width: 240

    Connections {
        target: ChannelSidebar
        function onActionFinished(action, ok) {
            if (action === "invite" && ok && menu.opened) {
                menu.close()
                menu.done()
            }
        }
    }

    Column {
        width: menu.availableWidth
        padding: Theme.spacing.sm
        spacing: Theme.spacing.xxs
        MvText {
            width: parent.width - 2 * Theme.spacing.sm
            text: menu.record.name || ""
            elide: Text.ElideRight
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
        }
        MvText {
            width: parent.width - 2 * Theme.spacing.sm
            text: I18n.tr.t("channelSidebar.voice.inviteHint")
            wrapMode: Text.Wrap
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
    }
    Repeater {
        model: menu.targets.map(t => ({ id: t.id, name: t.name, memberCount: t.memberCount,
                                        userId: menu.record.userId || "" }))
        delegate: InviteTarget {}
    }
}
