pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// A choice among options ({id, label}): a button showing the current one that opens a menu.
MvButton {
    id: select

    property var options: []
    property string currentId
    property string emptyText
    property string menuTitle
    signal chosen(string id)

    readonly property string currentLabel: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].id === currentId)
                return options[i].label
        return emptyText
    }

    variant: "secondary"
    size: "sm"
    iconName: "chevronDown"
    enabled: options.length > 0
    text: options.length > 0 ? currentLabel : emptyText
    Accessible.name: menuTitle + ": " + text
    onClicked: menu.popup(select, 0, select.height)

    MvMenu {
        id: menu
        title: select.menuTitle
        Repeater {
            model: select.options
            delegate: MvMenuItem {
                id: option
                required property var modelData
                text: option.modelData.label
                onTriggered: select.chosen(option.modelData.id)
            }
        }
    }
}
