import QtQuick
import Mirvane.Views

// A small pill beside a channel name: a count or a short word.
Rectangle {
    id: badge

    property string text
    // "muted", "success" or "danger".
    property string tone: "muted"

    implicitWidth: Math.max(height, label.implicitWidth + 2 * Theme.spacing.xs + 2)
    implicitHeight: 18
    radius: height / 2
    color: tone === "danger" ? Theme.badge : tone === "success" ? Theme.successSubtle : Theme.surfaceOverlay
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    MvText {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: badge.tone === "danger" ? Theme.textOnAccent : badge.tone === "success" ? Theme.success : Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        Accessible.ignored: true
    }
}
