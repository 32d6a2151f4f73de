import QtQuick
import Mirvane.Views

// The server tab: the active server's mention preference for the signed-in user.
Column {
    spacing: Theme.spacing.lg

    ControlCentreTabHeader {
        width: parent.width
        kicker: I18n.tr.t("settings.server.kicker")
        title: ServerMentions.serverName
        subtitle: I18n.tr.t("settings.server.mentionsSubtitle")
    }
    SettingsToggle {
        objectName: "mentionsToggle"
        visible: ServerMentions.available
        width: parent.width
        title: I18n.tr.t("settings.server.mentionsTitle")
        on: ServerMentions.mentionsEnabled
        busy: ServerMentions.saving
        enabled: !ServerMentions.saving
        onFlipped: ServerMentions.toggle()
    }
}
