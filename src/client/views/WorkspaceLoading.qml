import QtQuick
import Mirvane.Views

// Shown while the workspace page's initial load runs.
Item {
    Column {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 2 * Theme.spacing.xl)
        spacing: Theme.spacing.md

        MvSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 28
            running: parent.visible
        }
        MvText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("app.page.loading.kicker")
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.Bold
            font.letterSpacing: 1.2
            font.capitalization: Font.AllUppercase
        }
        MvText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("app.page.loading.title")
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xl + 2
            font.weight: Font.DemiBold
        }
        MvText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("app.page.loading.body")
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
        }
        MvText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.tr.t("app.page.loading.status")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
    }
}
