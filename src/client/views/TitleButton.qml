import QtQuick
import Mirvane.Views

// One title bar button with a drawn glyph: "minimise", "maximise", "restore" or "close".
Item {
    id: button

    property string label
    property string glyph
    property bool destructive: false
    signal clicked()

    width: Theme.titleButtonWidth
    height: parent ? parent.height : Theme.titleBarHeight

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()

    activeFocusOnTab: true
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    // Loaded on first hover: the controls library it needs stays out of start-up.
    Loader {
        anchors.fill: parent
        active: (mouse.containsMouse || button.activeFocus) && button.label !== ""
        source: "TitleTip.qml"
        onLoaded: item.text = Qt.binding(() => button.label)
    }

    Rectangle {
        anchors.fill: parent
        color: button.destructive && mouse.containsMouse ? Theme.danger
             : mouse.pressed ? Theme.pressOverlay
             : mouse.containsMouse || button.activeFocus ? Theme.hoverOverlay : "transparent"
        border.width: button.activeFocus ? 2 : 0
        border.color: Theme.focusRing
    }

    readonly property color glyphColor: button.destructive && mouse.containsMouse ? Theme.textOnAccent
                                        : mouse.containsMouse ? Theme.textPrimary : Theme.textSecondary

    Item {
        anchors.centerIn: parent
        width: 10
        height: 10

        // minimise
        Rectangle {
            visible: button.glyph === "minimise"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width; height: 1
            color: button.glyphColor
        }
        // maximise
        Rectangle {
            visible: button.glyph === "maximise"
            anchors.fill: parent
            color: "transparent"
            border.width: 1
            border.color: button.glyphColor
            radius: 1.5
        }
        // restore: two offset squares
        Rectangle {
            visible: button.glyph === "restore"
            x: 2; y: 0; width: 8; height: 8
            color: "transparent"
            border.width: 1
            border.color: button.glyphColor
            radius: 1.5
        }
        Rectangle {
            visible: button.glyph === "restore"
            x: 0; y: 2; width: 8; height: 8
            color: Theme.titleBar
            border.width: 1
            border.color: button.glyphColor
            radius: 1.5
        }
        // close: two crossed strokes
        component Stroke: Rectangle {
            anchors.centerIn: parent
            width: 13; height: 1
            antialiasing: true
        }
        Stroke { visible: button.glyph === "close"; rotation: 45; color: button.glyphColor }
        Stroke { visible: button.glyph === "close"; rotation: -45; color: button.glyphColor }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: button.clicked()
    }
}
