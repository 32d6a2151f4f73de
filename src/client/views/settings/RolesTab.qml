pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Mirvane.Views

// The roles tab: the role list (drag or Alt+arrow to re-order within reach) beside the
// editor of the selected role.
Column {
    id: tab

    property var draggedRole: null
    property int targetSlot: -1
    readonly property bool editable: RoleEditor.selectedEditable
    readonly property bool isDefault: RoleEditor.selectedIsDefault

    spacing: Theme.spacing.lg
    state: draggedRole ? "is-role-dragging" : ""
    states: State { name: "is-role-dragging" }

    // Slot i lies before custom role i; only slots at or below the locked roles count.
    function slotAt(sceneY) {
        const local = roleColumn.mapFromItem(null, 0, sceneY).y
        const rowHeight = Theme.control.md + roleColumn.spacing
        const slot = Math.max(0, Math.min(RoleEditor.customCount, Math.round(local / rowHeight)))
        return slot >= RoleEditor.lockedCount ? slot : -1
    }
    function endDrag(cancelled) {
        if (!cancelled && draggedRole && targetSlot >= 0)
            RoleEditor.drop(draggedRole.id, targetSlot)
        draggedRole = null
        targetSlot = -1
    }

    readonly property bool windowActive: Window.active
    onWindowActiveChanged: if (!windowActive) endDrag(true)

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.header.rolesKicker")
        title: I18n.tr.t("serverSettings.header.rolesTitle")
        body: I18n.tr.t("serverSettings.header.rolesBody")
    }

    ColorDialog {
        id: colourPicker
        onAccepted: RoleEditor.colorHex = selectedColor.toString()
    }

    Row {
        width: parent.width
        spacing: Theme.spacing.lg

        // The list.
        Rectangle {
            width: 232
            height: listColumn.implicitHeight + 2 * Theme.spacing.md
            radius: Theme.radius.lg
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
            Column {
                id: listColumn
                x: Theme.spacing.md
                y: Theme.spacing.md
                width: parent.width - 2 * Theme.spacing.md
                spacing: Theme.spacing.sm
                Item {
                    width: parent.width
                    height: Theme.control.sm
                    MvText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.tr.t("serverSettings.roles.sidebarTitle")
                        color: Theme.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.xs
                        font.weight: Font.DemiBold
                        font.capitalization: Font.AllUppercase
                    }
                    MvIconButton {
                        objectName: "roleCreate"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "plus"
                        label: I18n.tr.t("serverSettings.roles.createAria")
                        enabled: RoleEditor.canCreate && !RoleEditor.busy
                        onClicked: RoleEditor.create()
                    }
                }
                Column {
                    id: roleColumn
                    width: parent.width
                    spacing: Theme.spacing.xxs
                    Repeater {
                        model: RoleEditor.roles
                        delegate: RoleListRow {
                            objectName: "roleRow"
                            dragSource: tab.draggedRole !== null && tab.draggedRole.id === record.id
                            onDragStarted: (role, sceneY) => { tab.draggedRole = role; tab.targetSlot = tab.slotAt(sceneY) }
                            onDragMoved: sceneY => tab.targetSlot = tab.slotAt(sceneY)
                            onDragEnded: cancelled => tab.endDrag(cancelled)
                        }
                    }
                }
            }
            // Where the dragged role would land.
            Rectangle {
                objectName: "roleDropLine"
                visible: tab.draggedRole !== null && tab.targetSlot >= 0
                x: Theme.spacing.md
                width: parent.width - 2 * Theme.spacing.md
                height: 2
                radius: 1
                color: Theme.accent
                y: listColumn.y + roleColumn.y + tab.targetSlot * (Theme.control.md + roleColumn.spacing) - 1
            }
        }

        // The editor.
        Column {
            width: parent.width - 232 - Theme.spacing.lg
            spacing: Theme.spacing.lg

            SettingsSection {
                title: I18n.tr.t("serverSettings.roles.identityTitle")
                body: I18n.tr.t("serverSettings.roles.identityBody")
                chip: I18n.tr.t(tab.isDefault ? "serverSettings.roles.defaultChip" : "serverSettings.roles.customChip")
                MvTextField {
                    objectName: "roleName"
                    width: parent.width
                    label: I18n.tr.t("serverSettings.roles.nameLabel")
                    maximumLength: 64
                    enabled: tab.editable && !tab.isDefault
                    text: RoleEditor.name
                    onTextEdited: value => RoleEditor.name = value
                }
                MvText {
                    text: I18n.tr.t("serverSettings.roles.colorLabel")
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                }
                Flow {
                    width: parent.width
                    spacing: Theme.spacing.sm
                    enabled: tab.editable && !tab.isDefault
                    Repeater {
                        model: RoleEditor.colorPresets
                        delegate: AbstractButton {
                            id: swatch
                            required property string modelData
                            width: Theme.control.sm
                            height: Theme.control.sm
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData
                            Accessible.checked: RoleEditor.colorHex === modelData
                            Accessible.onPressAction: RoleEditor.colorHex = modelData
                            Keys.onSpacePressed: RoleEditor.colorHex = modelData
                            onClicked: RoleEditor.colorHex = modelData
                            background: Rectangle {
                                radius: width / 2
                                color: swatch.modelData
                                border.width: RoleEditor.colorHex === swatch.modelData ? 3 : 0
                                border.color: Theme.textPrimary
                                MvFocusRing { visible: swatch.visualFocus; radiusOf: parent.radius }
                            }
                        }
                    }
                    MvButton {
                        variant: "secondary"
                        size: "sm"
                        iconName: "plus"
                        text: RoleEditor.colorHex !== "" ? RoleEditor.colorHex : I18n.tr.t("serverSettings.roles.colorLabel")
                        onClicked: colourPicker.open()
                    }
                    MvButton {
                        variant: "ghost"
                        size: "sm"
                        text: I18n.tr.t("serverSettings.roles.clearColor")
                        onClicked: RoleEditor.colorHex = ""
                    }
                }
            }

            SettingsSection {
                title: I18n.tr.t("serverSettings.roles.settingsTitle")
                body: I18n.tr.t("serverSettings.roles.settingsBody")
                RoleFlag {
                    objectName: "roleHoist"
                    title: I18n.tr.t("serverSettings.roles.displaySeparatelyTitle")
                    body: I18n.tr.t("serverSettings.roles.displaySeparatelyBody")
                    enabled: tab.editable && !tab.isDefault
                    checked: !tab.isDefault && RoleEditor.displaySeparately
                    onToggled: RoleEditor.displaySeparately = checked
                }
                RoleFlag {
                    objectName: "roleMentionable"
                    title: I18n.tr.t("serverSettings.roles.mentionableTitle")
                    body: I18n.tr.t("serverSettings.roles.mentionableBody")
                    enabled: tab.editable && !tab.isDefault
                    checked: !tab.isDefault && RoleEditor.mentionable
                    onToggled: RoleEditor.mentionable = checked
                }
            }

            SettingsSection {
                title: I18n.tr.t("serverSettings.roles.permissionsTitle")
                body: I18n.tr.t("serverSettings.roles.permissionsBody")
                Repeater {
                    model: RoleEditor.catalogue
                    delegate: RoleFlag {
                        required property var modelData
                        title: I18n.tr.t(modelData.labelKey)
                        body: I18n.tr.t(modelData.descriptionKey)
                        enabled: tab.editable
                        checked: RoleEditor.permissions.indexOf(modelData.name) >= 0
                        onToggled: RoleEditor.setPermission(modelData.name, checked)
                    }
                }
            }

            Row {
                spacing: Theme.spacing.sm
                MvButton {
                    objectName: "roleSave"
                    enabled: tab.editable && !RoleEditor.busy && !RoleEditor.reordering && tab.draggedRole === null
                    busy: RoleEditor.busy
                    busyText: I18n.tr.t("serverSettings.roles.saveBusy")
                    text: I18n.tr.t("serverSettings.roles.save")
                    onClicked: RoleEditor.save()
                }
                MvButton {
                    objectName: "roleDelete"
                    visible: !tab.isDefault && RoleEditor.selectedId !== ""
                    variant: "danger"
                    enabled: tab.editable && !RoleEditor.busy
                    text: I18n.tr.t("serverSettings.roles.delete")
                    onClicked: deleteConfirm.open()
                }
            }
        }
    }

    MvDialog {
        id: deleteConfirm
        objectName: "roleDeleteConfirm"
        title: I18n.tr.t("serverSettings.roles.delete")
        message: I18n.tr.t("serverSettings.roles.deleteConfirm", { name: RoleEditor.name })
        actions: [
            MvButton {
                variant: "ghost"
                text: I18n.tr.t("common.cancel")
                onClicked: deleteConfirm.close()
            },
            MvButton {
                objectName: "roleDeleteYes"
                variant: "danger"
                text: I18n.tr.t("serverSettings.roles.delete")
                onClicked: {
                    deleteConfirm.close()
                    RoleEditor.remove()
                }
            }
        ]
    }
}
