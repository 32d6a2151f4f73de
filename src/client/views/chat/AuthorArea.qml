import QtQuick

// The pointer area over a message author's avatar or name: a click opens the member
// popout, a right-click the author menu at the pointer. (The keyboard reaches both through
// the message list's Menu key.)
MouseArea {
    id: area

    signal popout()
    signal menu(point pointer)

    anchors.fill: parent
    cursorShape: Qt.PointingHandCursor
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    onClicked: (mouse) => {
        if (mouse.button === Qt.RightButton)
            area.menu(mapToItem(null, mouse.x, mouse.y))
        else
            area.popout()
    }
}
