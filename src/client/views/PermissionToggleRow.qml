import QtQuick
import Mirvane.Views

// The allow or deny row of a rule: one toggle per permission.
Column {
    id: toggles

    property int ruleIndex: 0
    property bool allowSide: true
    // The permission names switched on in this row.
    property var selected: []

    spacing: Theme.spacing.xs

    function entries() {
        const list = []
        for (const permission of ChannelRules.permissions)
            list.push({ name: permission.name, labelKey: permission.labelKey, ruleIndex: toggles.ruleIndex,
                        allowSide: toggles.allowSide, on: toggles.selected.indexOf(permission.name) >= 0 })
        return list
    }

    MvText {
        text: I18n.tr.t(toggles.allowSide ? "serverSettings.permissions.allow" : "serverSettings.permissions.deny")
        color: toggles.allowSide ? Theme.success : Theme.dangerText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
    }
    Flow {
        width: toggles.width
        spacing: Theme.spacing.xs
        Repeater {
            // Each toggle gets what it needs in its entry.
            model: toggles.entries()
            delegate: PermissionToggle {}
        }
    }
}
