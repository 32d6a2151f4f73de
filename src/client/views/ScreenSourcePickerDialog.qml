pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The source picker of a stream: the screens and the other programs' windows with live
// thumbnails. Arrow keys move, Enter or a double click shares, Escape cancels quietly.
MvDialog {
    id: dialog

    property string selectedId: ""

    title: I18n.tr.t("screenShare.modal.kicker")
    width: Math.min(720, parent ? parent.width - 2 * Theme.spacing.xl : 720)
    Connections {
        target: SourcePicker
        function onOpenChanged() {
            if (SourcePicker.open)
                dialog.open()
            else
                dialog.close()
        }
    }
    onOpened: {
        grid.currentIndex = 0
        grid.forceActiveFocus()
    }
    // Closing any other way than choosing is a cancel.
    onClosed: SourcePicker.cancel()

    function share() {
        if (selectedId !== "")
            SourcePicker.choose(selectedId)
    }

    GridView {
        id: grid
        objectName: "sourceGrid"
        width: parent.width
        height: Math.min(3, Math.ceil(count / 3)) * cellHeight
        cellWidth: Math.floor(width / 3)
        cellHeight: 170
        clip: true
        focus: true
        keyNavigationEnabled: true
        model: SourcePicker.sources
        onCurrentIndexChanged: if (currentIndex < 0) dialog.selectedId = ""
        onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
        Keys.onReturnPressed: dialog.share()
        Keys.onEnterPressed: dialog.share()
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("screenShare.modal.kicker")

        delegate: SourceTile {}
    }

    component SourceTile: Item {
        id: tile
        required property var record
        required property int index
        readonly property string sourceId: record.id
        readonly property bool current: GridView.isCurrentItem
        // The current tile names the choice (also when the list is refreshed under it).
        onCurrentChanged: if (current) dialog.selectedId = sourceId
        onSourceIdChanged: if (current) dialog.selectedId = sourceId
        width: grid.cellWidth
        height: grid.cellHeight
        objectName: "source-" + record.id
        Accessible.role: Accessible.ListItem
        Accessible.name: record.label
        Accessible.description: I18n.tr.t(record.kind === "screen" ? "voice.screenShare.surface.monitor"
                                                                   : "voice.screenShare.surface.window")
        Accessible.selectable: true
        Accessible.selected: current
        Accessible.onPressAction: grid.currentIndex = tile.index

        Rectangle {
            anchors { fill: parent; margins: Theme.spacing.xs }
            radius: Theme.radius.md
            color: tile.current ? Theme.accentSubtle : Theme.surface
            border.width: tile.current ? 2 : 1
            border.color: tile.current ? Theme.accent : Theme.border
            Image {
                id: thumbnail
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing.sm }
                height: parent.height - label.height - 3 * Theme.spacing.sm
                fillMode: Image.PreserveAspectFit
                source: tile.record.thumbnail || ""
                cache: false
                asynchronous: true
            }
            MvText {
                id: label
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacing.sm }
                text: tile.record.label
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: grid.currentIndex = tile.index
            onDoubleClicked: {
                grid.currentIndex = tile.index
                dialog.share()
            }
        }
    }

    actions: [
        MvButton {
            objectName: "sourceCancel"
            variant: "ghost"
            text: I18n.tr.t("common.cancel")
            onClicked: dialog.close()
        },
        MvButton {
            objectName: "sourceShare"
            enabled: dialog.selectedId !== ""
            text: I18n.tr.t("screenShare.modal.start")
            onClicked: dialog.share()
        }
    ]
}
