import QtQuick
import Mirvane.Views

// One row of the channel tree, drawn by kind: a drop slot, a category header, a channel
// row or a voice occupant line. The row is the loader itself and the kinds' components
// belong to the tree, so a row costs one object plus what it draws.
Loader {
    id: row

    required property var record
    required property string recordId
    property TreeDrag tree

    // Given by the tree, which holds one of each for all rows.
    property Component channelRow
    property Component categoryHeader
    property Component occupantLine
    property Component dropSlot

    readonly property string kind: record.kind || ""

    sourceComponent: row.kind === "channel" ? channelRow
                     : row.kind === "category" ? categoryHeader
                     : row.kind === "occupant" ? occupantLine
                     : dropSlot
}
