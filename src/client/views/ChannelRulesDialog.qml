import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The permission rules of one channel or category: the Everyone rule first, then role and
// member rules. Each rule has an allow row and a deny row of permission toggles; a
// permission is on in at most one of them. Rules with nothing set are not saved.
MvDialog {
    id: dialog

    property string kind: "channel"
    property string itemName

    objectName: "channelRulesDialog"
    width: Math.min(640, parent ? parent.width - 2 * Theme.spacing.xl : 640)
    title: itemName
    message: ChannelRules.loading ? I18n.tr.t("channelSidebar.permissions.loadingTitle")
             : I18n.tr.t(kind === "category" ? "channelSidebar.modal.permissionsBodyCategory"
                                             : "channelSidebar.modal.permissionsBodyChannel")

    function openFor(kindValue, itemId, name) {
        kind = kindValue
        itemName = name
        ChannelRules.open(ChannelSidebar.serverId, kindValue, itemId)
        open()
    }

    Connections {
        target: ChannelRules
        function onSaved(ok) {
            if (ok)
                dialog.close()
        }
    }

    Row {
        spacing: Theme.spacing.sm
        enabled: !ChannelRules.loading
        MvButton {
            objectName: "addRoleRule"
            variant: "secondary"
            size: "sm"
            iconName: "plus"
            text: I18n.tr.t("channelSidebar.permissions.addRoleRule")
            onClicked: roleMenu.popup()
            MvMenu {
                id: roleMenu
                title: I18n.tr.t("channelSidebar.permissions.selectRole")
                Repeater {
                    model: ChannelRules.roleOptions
                    delegate: MvMenuItem {
                        required property var modelData
                        text: modelData.label
                        onTriggered: ChannelRules.addRule("Role", modelData.id)
                    }
                }
            }
        }
        MvButton {
            objectName: "addMemberRule"
            variant: "secondary"
            size: "sm"
            iconName: "plus"
            text: I18n.tr.t("channelSidebar.permissions.addMemberRule")
            onClicked: memberMenu.popup()
            MvMenu {
                id: memberMenu
                title: I18n.tr.t("channelSidebar.permissions.selectMember")
                Repeater {
                    model: ChannelRules.memberOptions
                    delegate: MvMenuItem {
                        required property var modelData
                        text: modelData.label
                        onTriggered: ChannelRules.addRule("Member", modelData.id)
                    }
                }
            }
        }
    }

    Flickable {
        width: parent.width
        height: Math.min(contentHeight, (dialog.parent ? dialog.parent.height : 600) - 320)
        contentHeight: rulesColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: rulesColumn
            width: parent.width
            spacing: Theme.spacing.md
            Repeater {
                model: ChannelRules.rules
                delegate: RuleCard {
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    rule: modelData
                    ruleIndex: index
                }
            }
        }
    }

    actions: [
        MvButton {
            objectName: "rulesCancel"
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "rulesSave"
            enabled: !ChannelRules.loading
            busy: ChannelRules.saving
            text: I18n.tr.t("common.save")
            busyText: I18n.tr.t("common.processing")
            onClicked: ChannelRules.save()
        }
    ]
}
