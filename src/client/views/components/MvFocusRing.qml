import QtQuick
import Mirvane.Views

// Keyboard focus outline drawn just outside its parent; shown only for keyboard focus.
Rectangle {
    property real radiusOf: Theme.radius.md
    anchors.fill: parent
    anchors.margins: -3
    radius: radiusOf + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
}
