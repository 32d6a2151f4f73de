import QtQuick
import Mirvane.Views

// One person in a voice channel: avatar, name (green while speaking), bot and LIVE badges,
// and the mute marks. Click, Enter or Space opens the member's profile; right-click opens
// the occupant menu. Lines the user may move carry a drag hint.
FocusScope {
    id: line

    property var record: ({})
    property TreeDrag tree
    // Where the tree draws its keyboard-focus outline while this row has focus.
    readonly property Item frame: surface

    objectName: "occupantLine_" + record.userId

    readonly property bool draggable: ChannelSidebar.canMoveMembers && record.isMember === true && record.isBot !== true

    implicitHeight: Theme.control.sm
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: record.name || ""
    Accessible.description: draggable ? I18n.tr.t("channelSidebar.voice.dragToMove") : ""
    Accessible.onPressAction: openProfile()

    // The member popout comes with the members panel; until then the occupant menu stands in.
    function openProfile() {
        if (record.isMember && tree)
            tree.occupantMenuRequested(record, mapToItem(null, width / 2, height))
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
            || event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            line.openProfile()
            event.accepted = true
        }
    }

    Rectangle {
        id: surface
        anchors { fill: parent; leftMargin: (line.record.nested ? Theme.spacing.md : 0) + Theme.spacing.xl }
        radius: Theme.radius.md
        opacity: line.record.pending ? 0.5 : 1
        color: area.containsMouse ? Theme.hoverOverlay : "transparent"

        MvAvatar {
            id: avatar
            anchors { left: parent.left; leftMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            size: 20
            source: line.record.avatarUrl || ""
            name: line.record.name || ""
            userId: line.record.userId || ""
            ringColor: line.record.speaking ? Theme.success : Theme.surface
        }
        MvText {
            anchors { left: avatar.right; leftMargin: Theme.spacing.sm; right: marks.left; rightMargin: Theme.spacing.xs
                      verticalCenter: parent.verticalCenter }
            text: line.record.name || ""
            elide: Text.ElideRight
            color: line.record.speaking ? Theme.success : Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm + 1
            font.weight: line.record.speaking ? Font.DemiBold : Font.Normal
            Accessible.ignored: true
        }
        RecordLoader {
            id: marks
            anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: parent.verticalCenter }
            record: line.record
            active: line.record.isBot === true || line.record.live === true || line.record.serverMuted === true
                    || line.record.micOff === true || line.record.selfDeafened === true || line.record.localMuted === true
            sourceComponent: OccupantMarks { record: (parent as RecordLoader)?.record ?? ({}) }
        }
    }

    TreeRowArea {
        id: area
        tree: line.tree
        onDragPressed: (at) => line.tree.pressMember(line.record, at)
        onActivated: {
            line.forceActiveFocus()
            line.openProfile()
        }
        onMenuRequested: (pointer) => {
            if (line.record.isMember)
                line.tree.occupantMenuRequested(line.record, pointer)
        }
    }
    // The drag hint, made only while it shows.
    Loader {
        anchors.fill: parent
        active: line.draggable && area.containsMouse && !(line.tree && line.tree.dragging)
        sourceComponent: Item {
            MvToolTip {
                visible: true
                text: I18n.tr.t("channelSidebar.voice.dragToMove")
            }
        }
    }
}
