import QtQuick
import Mirvane.Views

// Stands in a page region whose own view comes later: an icon, a kicker, a title and a
// line of body text, centred on a quiet card.
Rectangle {
    id: placeholder

    property string iconName: "info"
    property string kicker
    property string title
    property string body
    default property alias extra: more.data

    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: title

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing.xl, 420)
        spacing: Theme.spacing.sm

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44; height: 44
            radius: Theme.radius.lg
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border
            MvIcon { anchors.centerIn: parent; name: placeholder.iconName; size: 22; color: Theme.textMuted }
        }
        MvText {
            objectName: "placeholderKicker"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: placeholder.kicker
            color: Theme.accent
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xs
            font.weight: Font.Bold
            font.letterSpacing: 1
            font.capitalization: Font.AllUppercase
        }
        MvText {
            objectName: "placeholderTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: placeholder.title
            color: Theme.textPrimary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.DemiBold
        }
        MvText {
            objectName: "placeholderBody"
            width: parent.width
            visible: text !== ""
            horizontalAlignment: Text.AlignHCenter
            text: placeholder.body
            color: Theme.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            lineHeight: 1.25
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm + 1
        }
        Column {
            id: more
            width: parent.width
            spacing: Theme.spacing.md
            topPadding: children.length > 0 ? Theme.spacing.sm : 0
        }
    }
}
