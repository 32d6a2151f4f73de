import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A thin progress bar (value from 0 to 1); indeterminate shows a sliding segment.
ProgressBar {
    id: bar

    property string label
    property color tint: Theme.accent

    from: 0
    to: 1
    implicitWidth: 240
    implicitHeight: 6
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label

    background: Rectangle {
        radius: height / 2
        color: Theme.border
    }

    contentItem: Item {
        clip: true
        Rectangle {
            objectName: "progressFill"
            visible: !bar.indeterminate
            width: parent.width * Math.max(0, Math.min(1, bar.visualPosition))
            height: parent.height
            radius: height / 2
            color: bar.tint
            Behavior on width { NumberAnimation { duration: Theme.motion.normal; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            id: slider
            visible: bar.indeterminate
            width: parent.width * 0.3
            height: parent.height
            radius: height / 2
            color: bar.tint
            XAnimator on x {
                running: bar.indeterminate && bar.visible
                from: -slider.width
                to: bar.availableWidth
                duration: 1100
                loops: Animation.Infinite
                easing.type: Easing.InOutQuad
            }
        }
    }
}
