import QtQuick
import Mirvane.Views

// The header of a settings tab: kicker, title and body.
Column {
    property string kicker
    property string title
    property string body

    width: parent ? parent.width : 0
    spacing: Theme.spacing.xs

    MvText {
        text: parent.kicker
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
    }
    MvText {
        objectName: "settingsTabTitle"
        width: parent.width
        text: parent.title
        wrapMode: Text.Wrap
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xxl
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    MvText {
        width: parent.width
        text: parent.body
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.md
    }
}
