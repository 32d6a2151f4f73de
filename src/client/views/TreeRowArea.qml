import QtQuick
import Mirvane.Views

// The pointer on a tree row: a primary press may start a drag (the tree decides), moves
// and releases go to the tree, a click activates the row unless a drag just ended, and a
// secondary press asks for the row's menu.
MouseArea {
    id: area

    property TreeDrag tree
    // Called with the press point in the tree's coordinates.
    signal dragPressed(point at)
    signal activated()
    // pointer: in window coordinates.
    signal menuRequested(point pointer)

    anchors.fill: parent
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    preventStealing: true
    hoverEnabled: true
    cursorShape: tree && tree.dragging ? Qt.ClosedHandCursor : Qt.PointingHandCursor

    onPressed: (mouse) => {
        if (mouse.button === Qt.RightButton)
            area.menuRequested(mapToItem(null, mouse.x, mouse.y))
        else if (area.tree)
            area.dragPressed(mapToItem(area.tree.view, mouse.x, mouse.y))
    }
    onPositionChanged: (mouse) => {
        if (area.tree && (area.pressedButtons & Qt.LeftButton))
            area.tree.movePointer(mapToItem(area.tree.view, mouse.x, mouse.y))
    }
    onReleased: (mouse) => {
        if (mouse.button === Qt.LeftButton && area.tree)
            area.tree.release()
    }
    onCanceled: if (area.tree) area.tree.cancel()
    onClicked: (mouse) => {
        if (mouse.button === Qt.LeftButton && area.tree && !area.tree.clicksSuppressed)
            area.activated()
    }
}
