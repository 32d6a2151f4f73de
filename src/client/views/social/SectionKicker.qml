import QtQuick
import Mirvane.Views

// The small upper-case line above a panel's title.
MvText {
    color: Theme.textMuted
    font.pixelSize: Theme.fontSize.xs
    font.weight: Font.Bold
    font.letterSpacing: 1
    font.capitalization: Font.AllUppercase
}
