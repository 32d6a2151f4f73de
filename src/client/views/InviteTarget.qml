import QtQuick
import Mirvane.Views

// A server in the invite submenu: its name and member count, "…" while its invite is sent.
MvMenuItem {
    id: entry

    // {id, name, memberCount, userId}: a server and the member to invite there.
    required property var modelData
    property bool sending: false

    enabled: !ChannelSidebar.busy
    text: sending ? "…" : modelData.name + " · " + I18n.tr.t("common.membersCount", { count: modelData.memberCount })
    // Stays open while the invite is sent; the submenu closes on success.
    onTriggered: {
        sending = true
        ChannelSidebar.inviteMember(modelData.id, modelData.userId)
    }
    Connections {
        target: ChannelSidebar
        function onBusyChanged() {
            if (!ChannelSidebar.busy)
                entry.sending = false
        }
    }
}
