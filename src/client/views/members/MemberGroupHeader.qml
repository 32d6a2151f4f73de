import QtQuick
import Mirvane.Views

// The title of one member group (a hoisted role, Online or Offline), with the group's
// size once every page arrived.
Item {
    id: header

    property string title

    implicitHeight: Theme.control.sm
    Accessible.role: Accessible.Heading
    Accessible.name: title

    MvText {
        anchors { left: parent.left; right: parent.right; leftMargin: Theme.spacing.sm; bottom: parent.bottom
                  bottomMargin: Theme.spacing.xs }
        text: header.title
        elide: Text.ElideRight
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        Accessible.ignored: true
    }
}
