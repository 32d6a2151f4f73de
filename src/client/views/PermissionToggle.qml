import QtQuick
import Mirvane.Views

// One permission's toggle in an allow or deny row.
MvChip {
    id: toggle

    // {name, labelKey, ruleIndex, allowSide, on}
    required property var modelData

    checkable: true
    checked: modelData.on
    text: I18n.tr.t(modelData.labelKey)
    Accessible.description: I18n.tr.t(modelData.allowSide ? "serverSettings.permissions.allow"
                                                          : "serverSettings.permissions.deny")
    onToggled: ChannelRules.toggle(modelData.ruleIndex, modelData.name, modelData.allowSide)
}
