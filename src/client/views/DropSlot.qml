import QtQuick
import Mirvane.Views

// A place between rows where a dragged channel or category can land; a line while it is
// the drop target. Right-click offers creating a channel here.
MouseArea {
    id: slot

    property var record: ({})
    property TreeDrag tree

    readonly property bool current: tree !== null && tree.targetKey === record.id
    implicitHeight: 4
    acceptedButtons: Qt.RightButton
    Accessible.ignored: true

    onPressed: (mouse) => {
        if (ChannelSidebar.canCreateChannels && slot.tree)
            slot.tree.insertMenuRequested(slot.record.categoryId || "", slot.record.index,
                                          mapToItem(null, mouse.x, mouse.y))
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: slot.record.nested ? Theme.spacing.lg : Theme.spacing.xs; rightMargin: Theme.spacing.xs }
        height: 2
        radius: 1
        color: Theme.accent
        visible: slot.current
    }
}
