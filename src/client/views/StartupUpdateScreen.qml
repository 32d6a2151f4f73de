import QtQuick
import Mirvane.Views

// Fills the stage while the start-up update check runs. The check itself comes later; for
// now the phase is always idle and this screen only shows the waiting state.
Item {
    Column {
        anchors.centerIn: parent
        spacing: Theme.spacing.lg

        MvSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 28
            running: true
        }
        MvText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.tr.t("app.updater.prepareTitle")
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xl
            font.weight: Font.DemiBold
        }
        MvText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.tr.t("app.updater.startupChecking")
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
        }
    }
}
