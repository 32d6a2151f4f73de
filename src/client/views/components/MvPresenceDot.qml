import QtQuick
import Mirvane.Views

// A presence indicator in the presence colour; unknown values show as offline.
// ringColor cuts it out of what it sits on (an avatar's corner).
Rectangle {
    id: dot

    property string status: "offline"
    // The translated presence label (I18n.tr.t(Theme.presenceLabelKey(status))).
    property string label
    property real size: 10
    property color ringColor: "transparent"

    readonly property string value: Theme.presenceValue(status)

    implicitWidth: size + (ringColor.a > 0 ? 4 : 0)
    implicitHeight: implicitWidth
    radius: width / 2
    color: ringColor

    // Read as the status text it stands for (the AT-SPI bridge has no role for an indicator).
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Rectangle {
        objectName: "presenceFill"
        anchors.centerIn: parent
        width: dot.size
        height: dot.size
        radius: width / 2
        color: Theme.presenceColor(dot.status)

        // Away and do-not-disturb are also told apart by shape, not colour alone.
        Rectangle {
            visible: dot.value === "dnd"
            anchors.centerIn: parent
            width: parent.width * 0.6
            height: Math.max(1.5, parent.height * 0.2)
            radius: height / 2
            color: dot.ringColor.a > 0 ? dot.ringColor : Theme.background
        }
        Rectangle {
            visible: dot.value === "idle"
            x: -parent.width * 0.1
            y: -parent.height * 0.1
            width: parent.width * 0.65
            height: width
            radius: width / 2
            color: dot.ringColor.a > 0 ? dot.ringColor : Theme.background
        }
        Rectangle {
            visible: dot.value === "offline"
            anchors.centerIn: parent
            width: parent.width * 0.45
            height: width
            radius: width / 2
            color: dot.ringColor.a > 0 ? dot.ringColor : Theme.background
        }
    }
}
