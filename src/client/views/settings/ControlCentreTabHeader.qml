import QtQuick
import Mirvane.Views

// The head of a settings tab: a small kicker, the title and a line under it.
Column {
    id: header

    property string kicker
    property string title
    property string subtitle

    spacing: Theme.spacing.xs

    MvText {
        width: parent.width
        text: header.kicker
        color: Theme.accentHover
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
    }
    MvText {
        objectName: "tabTitle"
        width: parent.width
        text: header.title
        color: Theme.textPrimary
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xl
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    MvText {
        width: parent.width
        visible: text !== ""
        text: header.subtitle
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.sm
    }
}
