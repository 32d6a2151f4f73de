import QtQuick
import Mirvane.Views

// An unread count pill. Counts above 99 read "99+"; zero or less hides it.
Rectangle {
    id: badge

    property int count: 0
    // Muted badges (e.g. plain unread, not mentions) use a neutral colour.
    property bool muted: false

    readonly property string label: count > 99 ? "99+" : String(count)

    visible: count > 0
    implicitHeight: 18
    implicitWidth: Math.max(implicitHeight, text.implicitWidth + 2 * Theme.spacing.xs + 2)
    radius: height / 2
    color: muted ? Theme.borderStrong : Theme.badge

    Accessible.role: Accessible.StaticText
    Accessible.name: label

    MvText {
        id: text
        objectName: "badgeText"
        anchors.centerIn: parent
        text: badge.label
        color: Theme.textOnAccent
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
    }
}
