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

    // One layer, `grow` pixels larger than the surface on every side.
    component Layer: Rectangle {
        property real grow
        x: -grow
        y: -grow
    }
    readonly property real step: level.spread / 4
    readonly property color tint: Qt.rgba(0, 0, 0, level.opacity / 4)

    Layer { grow: shadow.step; width: shadow.width + 2 * grow; height: shadow.height + 2 * grow; radius: shadow.radius + grow; color: shadow.tint }
    Layer { grow: 2 * shadow.step; width: shadow.width + 2 * grow; height: shadow.height + 2 * grow; radius: shadow.radius + grow; color: shadow.tint }
    Layer { grow: 3 * shadow.step; width: shadow.width + 2 * grow; height: shadow.height + 2 * grow; radius: shadow.radius + grow; color: shadow.tint }
    Layer { grow: 4 * shadow.step; width: shadow.width + 2 * grow; height: shadow.height + 2 * grow; radius: shadow.radius + grow; color: shadow.tint }
}
