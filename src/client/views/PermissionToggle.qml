import QtQuick
import Mirvane.Views

// One permission's toggle in an allow or deny row.
MvChip {
    id: toggle

    required property var modelData
    // The row it sits in (Flow inside PermissionToggleRow).
    readonly property PermissionToggleRow row: parent ? parent.parent as PermissionToggleRow : null
    readonly property int ruleIndex: row ? row.ruleIndex : 0
    readonly property bool allowSide: row ? row.allowSide : true
    readonly property var selected: row ? row.selected : []

    checkable: true
    checked: selected.indexOf(modelData.name) >= 0
    text: I18n.tr.t(modelData.labelKey)
    Accessible.description: I18n.tr.t(allowSide ? "serverSettings.permissions.allow" : "serverSettings.permissions.deny")
    onToggled: ChannelRules.toggle(ruleIndex, modelData.name, allowSide)
}
