import QtQuick
import Mirvane.Views

// Fills the stage while the start-up update check runs (StartupUpdate): the title, the
// detail line, the bar (indeterminate while the size is unknown), the meta line, and
// retry and skip where they apply. While downloading there is no way out.
Item {
    id: screen

    Rectangle {
        id: card
        objectName: "updateCard"
        anchors.centerIn: parent
        width: Math.min(460, parent.width - 2 * Theme.spacing.xl)
        implicitHeight: content.implicitHeight + 2 * Theme.spacing.xl
        radius: Theme.radius.lg
        color: Theme.surfaceRaised
        border.width: 1
        border.color: StartupUpdate.phase === "error" ? Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.55)
                                                      : Theme.border
        Accessible.role: Accessible.Grouping
        Accessible.name: title.text

        Column {
            id: content
            x: Theme.spacing.xl
            y: Theme.spacing.xl
            width: parent.width - 2 * Theme.spacing.xl
            spacing: Theme.spacing.md

            MvSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 28
                running: visible
                visible: StartupUpdate.phase !== "error"
            }
            MvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "alert"
                size: 28
                color: Theme.dangerText
                visible: StartupUpdate.phase === "error"
            }
            MvText {
                id: title
                objectName: "updateTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: StartupUpdate.title
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.xl
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MvText {
                objectName: "updateDetail"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                text: StartupUpdate.detail
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MvProgressBar {
                objectName: "updateProgress"
                width: parent.width
                label: meta.text
                indeterminate: StartupUpdate.barPercent < 0
                value: StartupUpdate.barPercent < 0 ? 0 : StartupUpdate.barPercent / 100
                tint: StartupUpdate.phase === "error" ? Theme.danger : Theme.accent
            }
            MvText {
                id: meta
                objectName: "updateMeta"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: StartupUpdate.meta
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spacing.sm
                visible: StartupUpdate.canRetry || StartupUpdate.canSkip
                MvButton {
                    objectName: "updateRetry"
                    visible: StartupUpdate.canRetry
                    variant: "primary"
                    text: I18n.tr.t("common.retry")
                    onClicked: StartupUpdate.retry()
                }
                MvButton {
                    objectName: "updateSkip"
                    visible: StartupUpdate.canSkip
                    variant: StartupUpdate.canRetry ? "secondary" : "ghost"
                    text: I18n.tr.t("app.updater.skip")
                    onClicked: StartupUpdate.skip()
                }
            }
        }
    }
}
