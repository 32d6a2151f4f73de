import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// One role in the roles tab's list: colour dot, name, chips. A press and a move of 6 px
// start a drag (the list handles the drop); Alt+Up and Alt+Down move the role by keyboard.
AbstractButton {
    id: row

    required property var record
    required property int index
    property bool dragSource: false

    signal dragStarted(var role, real sceneY)
    signal dragMoved(real sceneY)
    signal dragEnded(bool cancelled)

    readonly property bool isDefault: !!record.isSystemDefault
    readonly property bool manageable: RoleEditor.canEdit(record.id) && RoleEditor.lockedCount >= 0
    readonly property bool selected: RoleEditor.selectedId === record.id

    width: parent ? parent.width : 0
    implicitHeight: Theme.control.md
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: dragSource ? 0.5 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: record.name || ""
    Accessible.selected: selected
    Accessible.description: manageable && !isDefault ? "Alt+↑ / Alt+↓" : ""
    Accessible.onPressAction: Press.click(row)
    onClicked: RoleEditor.selectedId = record.id

    Keys.onPressed: event => {
        if (!(event.modifiers & Qt.AltModifier) || isDefault)
            return
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            event.accepted = true
            RoleEditor.moveBy(record.id, event.key === Qt.Key_Up ? -1 : 1)
        }
    }

    background: Rectangle {
        radius: Theme.radius.md
        color: row.selected ? Theme.accentSubtle : row.hovered ? Theme.hoverOverlay : "transparent"
        MvFocusRing {
            visible: row.visualFocus
            radiusOf: parent.radius
        }
    }

    contentItem: Row {
        leftPadding: Theme.spacing.sm
        spacing: Theme.spacing.sm
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: row.record.colorHex ? row.record.colorHex : Theme.roleNoColour
        }
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 120
            text: row.isDefault ? I18n.tr.t("serverSettings.roles.defaultChip") : (row.record.name || "")
            elide: Text.ElideRight
            color: row.manageable ? Theme.textPrimary : Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
        }
        MvText {
            anchors.verticalCenter: parent.verticalCenter
            text: row.isDefault ? I18n.tr.t("serverSettings.roles.systemChip") : I18n.tr.formatNumber(row.record.memberCount || 0)
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
        }
    }

    MouseArea {
        id: dragArea
        property point start
        property bool pressedHere: false
        property bool dragging: false
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: mouse => {
            pressedHere = row.manageable && !row.isDefault && !RoleEditor.reordering
            dragging = false
            start = Qt.point(mouse.x, mouse.y)
            row.forceActiveFocus()
        }
        onPositionChanged: mouse => {
            if (!pressedHere)
                return
            const scene = mapToItem(null, mouse.x, mouse.y)
            if (!dragging && RoleEditor.dragStarts(start, Qt.point(mouse.x, mouse.y))) {
                dragging = true
                row.dragStarted(row.record, scene.y)
            } else if (dragging) {
                row.dragMoved(scene.y)
            }
        }
        onReleased: {
            // The click that ends a drag does not select the role.
            if (dragging)
                row.dragEnded(false)
            else
                row.clicked()
            dragging = false
            pressedHere = false
        }
        onCanceled: {
            if (dragging)
                row.dragEnded(true)
            dragging = false
            pressedHere = false
        }
    }
}
