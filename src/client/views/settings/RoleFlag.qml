import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A check box with a title and a description line.
CheckBox {
    id: flag

    property string title
    property string body

    width: parent ? parent.width : 0
    text: title
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSize.md
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: body

    contentItem: Column {
        leftPadding: flag.indicator.width + flag.spacing
        spacing: Theme.spacing.xxs
        MvText {
            text: flag.title
            color: flag.enabled ? Theme.textPrimary : Theme.textDisabled
            font: flag.font
        }
        MvText {
            width: flag.width - flag.indicator.width - flag.spacing
            text: flag.body
            wrapMode: Text.Wrap
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.sm
        }
    }
}
