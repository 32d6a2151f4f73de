pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The permissions tab: pick a category or channel, then edit its rules for everyone, a
// role or a member; saving sends the full list.
Column {
    id: tab

    spacing: Theme.spacing.lg
    Component.onCompleted: RuleEditor.open()

    SettingsTabHeader {
        kicker: I18n.tr.t("serverSettings.header.permissionsKicker")
        title: I18n.tr.t("serverSettings.header.permissionsTitle")
        body: I18n.tr.t("serverSettings.header.permissionsBody")
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.permissions.resourceTitle")
        body: I18n.tr.t("serverSettings.permissions.resourceBody")
        chip: I18n.tr.t(RuleEditor.scope === "channels" ? "serverSettings.permissions.channelChip"
                                                        : "serverSettings.permissions.categoryChip")
        Row {
            spacing: Theme.spacing.sm
            MvChip {
                objectName: "scopeCategories"
                checkable: true
                checked: RuleEditor.scope === "categories"
                text: I18n.tr.t("serverSettings.permissions.categoriesTab")
                onClicked: RuleEditor.scope = "categories"
            }
            MvChip {
                objectName: "scopeChannels"
                checkable: true
                checked: RuleEditor.scope === "channels"
                text: I18n.tr.t("serverSettings.permissions.channelsTab")
                onClicked: RuleEditor.scope = "channels"
            }
            SettingsSelect {
                objectName: "resourceSelect"
                options: RuleEditor.resources
                currentId: RuleEditor.resourceId
                emptyText: I18n.tr.t("serverSettings.permissions.noResource")
                menuTitle: I18n.tr.t(RuleEditor.scope === "channels" ? "serverSettings.permissions.selectChannel"
                                                                     : "serverSettings.permissions.selectCategory")
                onChosen: id => RuleEditor.resourceId = id
            }
        }
    }

    SettingsSection {
        title: I18n.tr.t("serverSettings.permissions.editorTitle")
        body: I18n.tr.t("serverSettings.permissions.editorBody") + " "
              + I18n.tr.t("serverSettings.permissions.selectedSurfaceLabel") + ": " + RuleEditor.resourceLabel
        Row {
            spacing: Theme.spacing.sm
            MvButton {
                objectName: "ruleAdd"
                variant: "secondary"
                size: "sm"
                iconName: "plus"
                enabled: RuleEditor.canEdit && !RuleEditor.loading && RuleEditor.resourceId !== ""
                text: I18n.tr.t("serverSettings.permissions.newRule")
                onClicked: RuleEditor.addRule()
            }
            MvButton {
                objectName: "rulesSave"
                size: "sm"
                enabled: RuleEditor.canEdit && !RuleEditor.loading && RuleEditor.resourceId !== "" && !RuleEditor.saving
                busy: RuleEditor.saving
                busyText: I18n.tr.t("serverSettings.permissions.saveBusy")
                text: I18n.tr.t("serverSettings.permissions.save")
                onClicked: RuleEditor.save()
            }
        }
        MvText {
            visible: RuleEditor.loading || RuleEditor.rules.length === 0
            text: I18n.tr.t(RuleEditor.loading ? "serverSettings.permissions.loading" : "serverSettings.permissions.empty")
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
        Repeater {
            model: RuleEditor.rules
            delegate: Rectangle {
                id: card
                required property var modelData
                required property int index
                objectName: "ruleCard"
                width: parent ? parent.width : 0
                height: cardColumn.implicitHeight + 2 * Theme.spacing.md
                radius: Theme.radius.md
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.border
                Column {
                    id: cardColumn
                    x: Theme.spacing.md
                    y: Theme.spacing.md
                    width: parent.width - 2 * Theme.spacing.md
                    spacing: Theme.spacing.sm
                    Flow {
                        width: parent.width
                        spacing: Theme.spacing.sm
                        SettingsSelect {
                            objectName: "ruleTargetType"
                            menuTitle: I18n.tr.t("serverSettings.permissions.targetType")
                            options: [
                                { id: "Everyone", label: I18n.tr.t("serverSettings.permissions.targetTypeEveryone") },
                                { id: "Role", label: I18n.tr.t("serverSettings.permissions.targetTypeRole") },
                                { id: "Member", label: I18n.tr.t("serverSettings.permissions.targetTypeMember") }
                            ]
                            currentId: card.modelData.targetType
                            onChosen: id => RuleEditor.setTargetType(card.index, id)
                        }
                        SettingsSelect {
                            objectName: "ruleRole"
                            visible: card.modelData.targetType === "Role"
                            menuTitle: I18n.tr.t("serverSettings.permissions.roleLabel")
                            options: RuleEditor.roleOptions
                            currentId: card.modelData.targetRoleId || ""
                            emptyText: I18n.tr.t("serverSettings.permissions.noRole")
                            onChosen: id => RuleEditor.setTarget(card.index, id)
                        }
                        SettingsSelect {
                            objectName: "ruleMember"
                            visible: card.modelData.targetType === "Member"
                            menuTitle: I18n.tr.t("serverSettings.permissions.memberLabel")
                            options: RuleEditor.memberOptions
                            currentId: card.modelData.targetUserId || ""
                            emptyText: I18n.tr.t("serverSettings.permissions.noMember")
                            onChosen: id => RuleEditor.setTarget(card.index, id)
                        }
                        MvButton {
                            variant: "ghost"
                            size: "sm"
                            text: I18n.tr.t("serverSettings.permissions.remove")
                            onClicked: RuleEditor.removeRule(card.index)
                        }
                    }
                    Repeater {
                        model: RuleEditor.groups
                        delegate: Column {
                            id: group
                            required property var modelData
                            width: cardColumn.width
                            spacing: Theme.spacing.xs
                            MvText {
                                text: I18n.tr.t(group.modelData.titleKey)
                                color: Theme.textSecondary
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSize.xs
                                font.weight: Font.DemiBold
                                font.capitalization: Font.AllUppercase
                            }
                            Flow {
                                width: parent.width
                                spacing: Theme.spacing.xs
                                Repeater {
                                    model: group.modelData.permissions
                                    delegate: RulePill {
                                        id: permissionPill
                                        required property var modelData
                                        labelText: I18n.tr.t(permissionPill.modelData.labelKey)
                                        description: I18n.tr.t(permissionPill.modelData.descriptionKey)
                                        ruleState: (card.modelData.allowPermissions || []).indexOf(permissionPill.modelData.name) >= 0
                                                   ? "allow"
                                                   : (card.modelData.denyPermissions || []).indexOf(permissionPill.modelData.name) >= 0
                                                     ? "deny" : ""
                                        onClicked: RuleEditor.clickPermission(card.index, permissionPill.modelData.name)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
