import QtQuick
import Mirvane.Views

// A small icon on an occupant line telling a mute state, with its title as the name.
Item {
    id: mark

    property string label
    property string iconName: "micOff"
    property bool danger: false

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    MvIcon {
        anchors.centerIn: parent
        name: mark.iconName
        size: 14
        color: mark.danger ? Theme.dangerText : Theme.textMuted
    }
    HoverHandler { id: hover }
    MvToolTip {
        visible: hover.hovered
        text: mark.label
    }
}
