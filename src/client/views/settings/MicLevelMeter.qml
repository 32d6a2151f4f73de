pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The microphone test's level: a ring growing with the level, the rounded level in per
// cent, and 20 bars lit up to the level.
Row {
    id: meter

    property real level: 0

    spacing: Theme.spacing.lg
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(level) + "%"

    Item {
        width: 64
        height: 64
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            objectName: "levelRing"
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            radius: width / 2
            color: Theme.accentFaint
            border.width: 2
            border.color: Theme.micBarLow
            // Never smaller than the level text inside it.
            scale: 0.6 + Math.min(100, Math.max(0, meter.level)) / 250
        }
        MvText {
            objectName: "levelText"
            anchors.centerIn: parent
            text: Math.round(meter.level) + "%"
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
        }
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Repeater {
            model: 20
            delegate: Rectangle {
                required property int index
                readonly property bool lit: meter.level > index / 20 * 100
                width: 8
                height: 14 + index
                anchors.bottom: parent ? parent.bottom : undefined
                radius: 2
                color: !lit ? Theme.micBarOff : index < 12 ? Theme.micBarLow : index < 17 ? Theme.micBarMid
                                                                                      : Theme.micBarHigh
            }
        }
    }
}
