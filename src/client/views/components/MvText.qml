import QtQuick
import Mirvane.Views

// Text as every view shows it: the theme's font, and plain text. Names, topics and messages
// come from the service; as plain text a tag in them shows its characters instead of being
// drawn as markup. Rich text is only for parts our own code builds from escaped pieces.
Text {
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md
}
