import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The server settings: tabs the user may see on the left (bans never first), the chosen
// tab on the right. The close button or a click outside closes it.
MvDialog {
    id: dialog

    readonly property var tabPages: ({
        general: generalPage,
        permissions: permissionsPage,
        roles: rolesPage,
        emojis: emojisPage,
        moderation: logsPage,
        bans: bansPage,
        invites: invitesPage
    })

    readonly property var server: ServerSettings.server

    objectName: "serverSettingsDialog"
    width: Math.min(1040, parent ? parent.width - 2 * Theme.spacing.xl : 1040)
    padding: 0
    topPadding: 0

    function openSettings() {
        ServerSettings.open()
        open()
    }

    Connections {
        target: ServerSettings
        function onCloseRequested() { dialog.close() }
    }

    Row {
        width: parent.width
        height: Math.min(720, (dialog.parent ? dialog.parent.height : 760) - 2 * Theme.spacing.xl)

        // The navigation.
        Rectangle {
            width: 220
            height: parent.height
            color: Theme.surface
            radius: Theme.radius.lg
            Column {
                x: Theme.spacing.md
                y: Theme.spacing.xl
                width: parent.width - 2 * Theme.spacing.md
                spacing: Theme.spacing.xxs
                MvText {
                    leftPadding: Theme.spacing.sm
                    text: I18n.tr.t("serverSettings.modal.kicker")
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xs
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                }
                MvText {
                    width: parent.width
                    leftPadding: Theme.spacing.sm
                    bottomPadding: Theme.spacing.md
                    text: dialog.server.name || ""
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.lg
                    font.weight: Font.DemiBold
                }
                Repeater {
                    model: ServerSettings.tabs
                    // The tab names are the keys "serverSettings.nav.<tab>".
                    delegate: MvButton {
                        required property string modelData
                        objectName: "settingsTab-" + modelData
                        width: parent.width
                        variant: ServerSettings.currentTab === modelData ? "secondary" : "ghost"
                        text: I18n.tr.t("serverSettings.nav." + modelData)
                        Accessible.role: Accessible.PageTab
                        Accessible.selected: ServerSettings.currentTab === modelData
                        onClicked: ServerSettings.currentTab = modelData
                    }
                }
            }
        }

        // The chosen tab.
        Item {
            width: parent.width - 220
            height: parent.height
            Flickable {
                id: page
                anchors.fill: parent
                anchors.margins: Theme.spacing.xl
                anchors.rightMargin: Theme.spacing.xl + Theme.spacing.lg
                contentHeight: loader.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Loader {
                    id: loader
                    width: page.width
                    active: dialog.opened || dialog.visible
                    sourceComponent: dialog.tabPages[ServerSettings.currentTab] || null
                    onLoaded: page.contentY = 0
                }
            }
            MvIconButton {
                objectName: "settingsClose"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: Theme.spacing.md
                iconName: "close"
                label: I18n.tr.t("serverSettings.modal.closeAria")
                onClicked: dialog.close()
            }
        }
    }

    Component { id: generalPage; GeneralTab {} }
    Component { id: permissionsPage; PermissionsTab {} }
    Component { id: rolesPage; RolesTab {} }
    Component { id: emojisPage; EmojisTab {} }
    Component { id: logsPage; LogsTab {} }
    Component { id: bansPage; BansTab {} }
    Component { id: invitesPage; InvitesTab {} }
}
