import QtQuick
import Mirvane.Views

// A soft drop shadow behind a rounded surface, built from a few translucent layers
// so it needs no effects module. Place it first inside the surface's parent.
Item {
    id: shadow

    // The surface it sits under, and a Theme.elevation level.
    property Item target
    property var level: Theme.elevation.level2
    property real radius: Theme.radius.lg

    x: target ? target.x : 0
    y: target ? target.y + level.offset : 0
    width: target ? target.width : 0
    height: target ? target.height : 0
    visible: target ? target.visible : false
    opacity: target ? target.opacity : 1

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real grow: shadow.level.spread * (index + 1) / 4
            x: -grow; y: -grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            color: Qt.rgba(0, 0, 0, shadow.level.opacity / 4)
        }
    }
}
