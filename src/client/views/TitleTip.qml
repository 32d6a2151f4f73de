import QtQuick
import Mirvane.Views

// The tooltip of a title bar button, shown under it.
MvToolTip {
    visible: text !== ""
    y: parent ? parent.height + Theme.spacing.xs : 0
}
