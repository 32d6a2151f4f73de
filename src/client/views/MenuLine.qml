import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A separator inside a sidebar menu; takes no room while hidden.
MenuSeparator {
    id: line
    height: visible ? implicitHeight : 0
    topPadding: Theme.spacing.xs
    bottomPadding: Theme.spacing.xs
    Accessible.ignored: true
    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.border
    }
}
