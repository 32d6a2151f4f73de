import QtQuick
import Mirvane.Views

// The updates section of the settings' app tab (AppUpdates): the running version, a check
// on demand and, once a newer version was found, its summary and the install button.
Column {
    id: section

    width: parent ? parent.width : implicitWidth
    spacing: Theme.spacing.md

    MvText {
        objectName: "updatesTitle"
        text: I18n.tr.t("settings.profile.updatesTitle")
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.lg
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    MvText {
        objectName: "updatesStatus"
        width: section.width
        wrapMode: Text.Wrap
        text: I18n.tr.t("settings.profile.currentVersion", { version: AppUpdates.currentVersion }) + " "
              + I18n.tr.t(AppUpdates.available ? "settings.profile.updatesConfigured"
                                               : "settings.profile.updatesNotConfigured")
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.md
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MvButton {
        objectName: "checkUpdates"
        variant: "secondary"
        text: I18n.tr.t("settings.profile.checkUpdates")
        busy: AppUpdates.checking
        busyText: I18n.tr.t("settings.profile.checkingUpdates")
        enabled: !AppUpdates.installing
        onClicked: AppUpdates.check()
    }

    Rectangle {
        objectName: "availableUpdate"
        visible: AppUpdates.hasUpdate
        width: section.width
        implicitHeight: updateRow.implicitHeight + 2 * Theme.spacing.md
        radius: Theme.radius.md
        color: Theme.surfaceOverlay
        border.width: 1
        border.color: Theme.border
        Accessible.role: Accessible.Grouping
        Accessible.name: availableTitle.text

        Row {
            id: updateRow
            x: Theme.spacing.md
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * Theme.spacing.md
            spacing: Theme.spacing.md

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - installButton.width - parent.spacing
                spacing: Theme.spacing.xxs
                MvText {
                    id: availableTitle
                    objectName: "availableUpdateTitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: I18n.tr.t("settings.profile.availableUpdate", { version: AppUpdates.updateVersion })
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MvText {
                    objectName: "availableUpdateSummary"
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    text: AppUpdates.updateSummary
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            MvButton {
                id: installButton
                objectName: "installUpdate"
                anchors.verticalCenter: parent.verticalCenter
                variant: "primary"
                text: I18n.tr.t("settings.profile.installUpdate", { version: AppUpdates.updateVersion })
                busy: AppUpdates.installing
                busyText: I18n.tr.t("settings.profile.installingUpdate")
                enabled: !AppUpdates.checking
                onClicked: AppUpdates.install()
            }
        }
    }
}
