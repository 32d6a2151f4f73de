import QtQuick
import Mirvane.Views

// One role as a chip: a dot and the name in the role's colour, its border the same colour
// faded (alpha 0x66). A role without a colour is drawn with the fallback colour.
Rectangle {
    id: chip

    property string name
    property string roleColor
    readonly property color tint: roleColor !== "" ? roleColor : Theme.roleFallback

    implicitWidth: row.implicitWidth + 2 * Theme.spacing.sm
    implicitHeight: Theme.control.sm
    radius: Theme.radius.pill
    color: "transparent"
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0x66 / 255)
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacing.xs
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8; height: 8; radius: 4
            color: chip.tint
        }
        MvText {
            text: chip.name
            color: chip.roleColor !== "" ? chip.roleColor : Theme.textPrimary
            font.pixelSize: Theme.fontSize.sm
            Accessible.ignored: true
        }
    }
}
