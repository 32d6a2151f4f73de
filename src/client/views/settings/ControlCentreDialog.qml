import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// The settings dialog ("Control center"): a wide modal over a backdrop with the side column
// (title and one button per tab) and the shown tab. A click on the backdrop, Escape or the
// close button closes it. Only the shown tab exists, so leaving one drops its state.
Popup {
    id: dialog

    readonly property var navigation: [
        { tab: "profile", key: "settings.nav.profile", icon: "user" },
        { tab: "server", key: "settings.nav.server", icon: "bell" },
        { tab: "audio", key: "settings.nav.audio", icon: "mic" },
        { tab: "app", key: "settings.nav.app", icon: "settings" }
    ]

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.controlCentreWidth, parent ? parent.width - 2 * Theme.spacing.xl : Theme.controlCentreWidth)
    height: Math.min(Theme.controlCentreHeight, parent ? parent.height - 2 * Theme.spacing.xl : Theme.controlCentreHeight)
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: ControlCentre.open
    onClosed: ControlCentre.close()

    T.Overlay.modal: Rectangle {
        objectName: "settingsBackdrop"
        color: Theme.backdrop
    }

    background: Rectangle {
        radius: Theme.radius.lg
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.borderStrong
    }

    contentItem: FocusScope {
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.tr.t("settings.title")

        Rectangle {
            id: side
            objectName: "settingsSide"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: Theme.controlCentreNavWidth
            radius: Theme.radius.lg
            color: Theme.surface
            // Square off the inner edge.
            Rectangle {
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: Theme.radius.lg
                color: Theme.surface
            }
            Rectangle {
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: 1
                color: Theme.border
            }

            Column {
                x: Theme.spacing.lg
                y: Theme.spacing.xl
                width: parent.width - 2 * Theme.spacing.lg
                spacing: Theme.spacing.xs

                MvText {
                    width: parent.width
                    text: I18n.tr.t("settings.kicker")
                    color: Theme.accentHover
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xs
                    font.weight: Font.Bold
                    font.letterSpacing: 1
                    font.capitalization: Font.AllUppercase
                }
                MvText {
                    objectName: "settingsTitle"
                    width: parent.width
                    text: I18n.tr.t("settings.title")
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xl
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                MvText {
                    width: parent.width
                    bottomPadding: Theme.spacing.lg
                    text: I18n.tr.t("settings.subtitle")
                    color: Theme.textMuted
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                }
                Repeater {
                    model: dialog.navigation
                    delegate: SettingsNavButton {
                        required property var modelData
                        objectName: "nav-" + modelData.tab
                        width: parent ? parent.width : 0
                        visible: ControlCentre.tabs.indexOf(modelData.tab) >= 0
                        height: visible ? implicitHeight : 0
                        text: I18n.tr.t(modelData.key)
                        iconName: modelData.icon
                        active: ControlCentre.tab === modelData.tab
                        onClicked: ControlCentre.showTab(modelData.tab)
                    }
                }
            }
        }

        MvIconButton {
            objectName: "settingsClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.spacing.md }
            z: 1
            iconName: "close"
            label: I18n.tr.t("settings.close")
            onClicked: ControlCentre.close()
        }

        Flickable {
            id: page
            objectName: "settingsPage"
            anchors { left: side.right; right: parent.right; top: parent.top; bottom: parent.bottom }
            clip: true
            contentHeight: tabLoader.implicitHeight + 2 * Theme.spacing.xl
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Loader {
                id: tabLoader
                objectName: "settingsTab"
                x: Theme.spacing.xl
                y: Theme.spacing.xl
                width: page.width - 2 * Theme.spacing.xl - Theme.control.md
                sourceComponent: ControlCentre.tab === "profile" ? (Auth.isAuthenticated ? profileTab : null)
                               : ControlCentre.tab === "server" ? serverTab
                               : ControlCentre.tab === "app" ? appTab : audioTab
                onLoaded: page.contentY = 0
            }
        }
    }

    Component { id: profileTab; ProfileSettingsTab {} }
    Component { id: serverTab; ServerSettingsTab {} }
    Component { id: audioTab; AudioSettingsTab {} }
    Component { id: appTab; AppSettingsTab {} }
}
