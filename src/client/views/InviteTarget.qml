import QtQuick
import Mirvane.Views

// A server in the invite submenu: its name and member count, "…" while its invite is sent.
MvMenuItem {
    id: target

    required property var modelData
    readonly property InviteSubmenu submenu: target.menu as InviteSubmenu
    // The server an invite is being sent to, or empty.
    readonly property string sendingTo: submenu ? submenu.sendingTo : ""

    enabled: sendingTo === ""
    text: sendingTo === modelData.id ? "…"
          : modelData.name + " · " + I18n.tr.t("common.membersCount", { count: modelData.memberCount })
    onTriggered: if (submenu) submenu.send(modelData.id)
}
