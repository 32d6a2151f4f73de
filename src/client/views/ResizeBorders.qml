import QtQuick
import Mirvane.Views

// Grips along the window's edges and corners that start a native resize (the window has no frame).
Item {
    id: borders

    property var controls: null
    readonly property int edge: Theme.resizeBorder
    readonly property int corner: Theme.resizeBorder * 2

    component Grip: MouseArea {
        property int edges
        property var controls
        acceptedButtons: Qt.LeftButton
        onPressed: if (controls) controls.startResize(edges)
    }

    Grip { controls: borders.controls; edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor
        anchors { top: parent.top; left: parent.left; right: parent.right; leftMargin: borders.corner; rightMargin: borders.corner }
        height: borders.edge }
    Grip { controls: borders.controls; edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right; leftMargin: borders.corner; rightMargin: borders.corner }
        height: borders.edge }
    Grip { controls: borders.controls; edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: borders.corner; bottomMargin: borders.corner }
        width: borders.edge }
    Grip { controls: borders.controls; edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: borders.corner; bottomMargin: borders.corner }
        width: borders.edge }
    Grip { controls: borders.controls; edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor
        anchors { top: parent.top; left: parent.left } width: borders.corner; height: borders.edge }
    Grip { controls: borders.controls; edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor
        anchors { top: parent.top; right: parent.right } width: borders.corner; height: borders.edge }
    Grip { controls: borders.controls; edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor
        anchors { bottom: parent.bottom; left: parent.left } width: borders.corner; height: borders.corner }
    Grip { controls: borders.controls; edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor
        anchors { bottom: parent.bottom; right: parent.right } width: borders.corner; height: borders.corner }
}
