import QtQuick
import Mirvane.Views

// The window's own title bar: brand, drag area and, inside the desktop host, the
// minimise, maximise/restore and close buttons.
Rectangle {
    id: bar

    // WindowControls from the host (a host type, so untyped here), or null.
    property var controls: null
    // Read at start and after every resize of the window.
    property bool maximised: false

    function readMaximised() {
        maximised = controls !== null && controls.isMaximised()
    }

    implicitHeight: Theme.titleBarHeight
    color: Theme.titleBar

    Component.onCompleted: readMaximised()

    Connections {
        target: bar.controls
        function onResized() { bar.readMaximised() }
    }

    MouseArea {
        id: dragArea
        objectName: "dragArea"

        // Where the primary button went down, while a drag may still start.
        property point pressedAt
        property bool armed: false

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true

        onPressed: mouse => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            armed = true
        }
        onPositionChanged: mouse => {
            if (!armed || mouse.buttons !== Qt.LeftButton)
                return
            if (Math.abs(mouse.x - pressedAt.x) >= 4 || Math.abs(mouse.y - pressedAt.y) >= 4) {
                armed = false
                if (bar.controls)
                    bar.controls.startDrag()
            }
        }
        onReleased: armed = false
        onExited: armed = false
        onCanceled: armed = false
        onDoubleClicked: {
            armed = false
            if (bar.controls) {
                bar.controls.toggleMaximise()
                bar.readMaximised()
            }
        }
    }

    Row {
        anchors { left: parent.left; leftMargin: Theme.spacing.md; verticalCenter: parent.verticalCenter }
        spacing: Theme.spacing.sm

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "assets/icon.svg"
            sourceSize.width: 18
            sourceSize.height: 18
            width: 18
            height: 18
        }

        MvText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Mirvane"
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
            font.weight: Font.DemiBold
        }
    }

    Row {
        anchors { top: parent.top; right: parent.right; bottom: parent.bottom }
        visible: bar.controls !== null

        TitleButton {
            objectName: "minimiseButton"
            label: "Küçült"
            glyph: "minimise"
            onClicked: bar.controls.minimise()
        }
        TitleButton {
            objectName: "maximiseButton"
            label: bar.maximised ? "Eski boyuta getir" : "Büyüt"
            glyph: bar.maximised ? "restore" : "maximise"
            onClicked: {
                bar.controls.toggleMaximise()
                bar.readMaximised()
            }
        }
        TitleButton {
            objectName: "closeButton"
            label: "Kapat"
            glyph: "close"
            destructive: true
            onClicked: bar.controls.close()
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
