import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// One role in the member menu's roles submenu: check mark (or "…" while it saves), colour
// swatch and name in the role colour. Toggling keeps the menu open; every entry is locked
// while one role saves.
AbstractButton {
    id: entry

    required property var modelData

    objectName: "roleEntry_" + modelData.id
    width: parent ? parent.width : 240
    implicitHeight: Theme.control.md - 4
    checkable: true
    checked: modelData.held
    enabled: MembersPanel.savingRoleId === ""
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: modelData.name
    Accessible.checked: modelData.held
    Accessible.onPressAction: Press.click(entry)
    Accessible.onToggleAction: Press.click(entry)
    // The panel decides; the binding shows its answer.
    onClicked: MembersPanel.toggleRole(modelData.id)
    Keys.onReturnPressed: Press.click(entry)
    Keys.onEnterPressed: Press.click(entry)

    background: Rectangle {
        radius: Theme.radius.sm + 1
        color: entry.hovered || entry.activeFocus ? Theme.hoverOverlay : "transparent"
    }
    contentItem: Row {
        leftPadding: Theme.spacing.sm
        spacing: Theme.spacing.sm
        Item {
            width: 16; height: 16
            anchors.verticalCenter: parent.verticalCenter
            MvIcon {
                visible: entry.modelData.held && MembersPanel.savingRoleId !== entry.modelData.id
                name: "check"
                size: 16
                color: Theme.accent
            }
            MvText {
                visible: MembersPanel.savingRoleId === entry.modelData.id
                anchors.centerIn: parent
                text: "…"
                color: Theme.textSecondary
            }
        }
        Rectangle {
            width: 10; height: 10; radius: 5
            anchors.verticalCenter: parent.verticalCenter
            color: entry.modelData.color
        }
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            width: entry.width - 16 - 10 - 4 * Theme.spacing.sm - (assigned.visible ? assigned.implicitWidth : 0)
            text: entry.modelData.name
            elide: Text.ElideRight
            color: entry.enabled ? entry.modelData.color : Theme.textDisabled
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
        }
        MvText {
            id: assigned
            visible: entry.modelData.held
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.tr.t("moderation.menu.roleEnabled")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
        }
    }
}
