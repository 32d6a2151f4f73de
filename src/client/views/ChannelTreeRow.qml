import QtQuick
import Mirvane.Views

// One row of the channel tree, drawn by kind: a drop slot, a category header, a channel
// row or a voice occupant line.
Item {
    id: row

    required property var record
    required property string recordId
    property TreeDrag tree

    readonly property string kind: record.kind || ""

    implicitHeight: loader.implicitHeight
    height: implicitHeight

    Loader {
        id: loader
        width: row.width
        sourceComponent: row.kind === "channel" ? channelRow
                         : row.kind === "category" ? categoryHeader
                         : row.kind === "occupant" ? occupantLine
                         : dropSlot
    }
    // The loaded row follows this delegate's record (delegates are reused).
    Binding {
        target: loader.item
        property: "record"
        value: row.record
        when: loader.item !== null
    }
    Binding {
        target: loader.item
        property: "tree"
        value: row.tree
        when: loader.item !== null
    }

    Component { id: dropSlot; DropSlot {} }
    Component { id: channelRow; ChannelRow {} }
    Component { id: categoryHeader; CategoryHeader {} }
    Component { id: occupantLine; OccupantLine {} }
}
