import QtQuick
import Mirvane.Views

// The desktop app tab: starting with the system, the version, then the updates section.
Column {
    spacing: Theme.spacing.lg

    ControlCentreTabHeader {
        width: parent.width
        kicker: I18n.tr.t("settings.app.kicker")
        title: I18n.tr.t("settings.app.title")
        subtitle: I18n.tr.t("settings.app.subtitle")
    }
    SettingsToggle {
        objectName: "autostartToggle"
        width: parent.width
        title: I18n.tr.t("settings.app.autostartTitle")
        subtitle: I18n.tr.t(AppSettings.desktopHost ? "settings.app.autostartSubtitle"
                                                    : "settings.app.autostartUnavailable")
        on: AppSettings.autostartEnabled
        busy: AppSettings.autostartSaving
        enabled: AppSettings.canToggleAutostart
        onFlipped: AppSettings.toggleAutostart()
    }
    MvText {
        objectName: "versionLine"
        width: parent.width
        text: I18n.tr.t("settings.profile.currentVersion", { version: Theme.productVersion })
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }
    UpdateSettingsSection {
        width: parent.width
    }
}
