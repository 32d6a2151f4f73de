import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A level slider: a thin track filled in the accent colour up to the value, a round handle
// that grows under the pointer, and the focus ring for keyboard focus.
Slider {
    id: control

    implicitWidth: 240
    implicitHeight: 24
    Accessible.role: Accessible.Slider

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4
        radius: height / 2
        color: Theme.borderStrong
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: parent.radius
            color: control.enabled ? Theme.accent : Theme.textDisabled
        }
    }

    handle: Rectangle {
        property real size: control.pressed || control.hovered ? 16 : 14
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        width: size
        height: size
        radius: size / 2
        color: control.pressed ? Theme.accentHover : Theme.textPrimary
        border.width: 2
        border.color: control.enabled ? Theme.accent : Theme.textDisabled
        Behavior on size { NumberAnimation { duration: Theme.motion.fast } }
        MvFocusRing {
            visible: control.visualFocus
            radiusOf: parent.radius
        }
    }
}
