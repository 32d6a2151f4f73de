import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// A text button. Variants: "primary", "secondary", "ghost", "danger". While busy it shows
// busyText with a spinner and does not react, so a request is never sent twice.
Button {
    id: control

    property string variant: "primary"
    property bool busy: false
    property string busyText
    property string iconName
    property string size: "md"   // "sm", "md" or "lg"

    readonly property string shownText: busy && busyText !== "" ? busyText : text
    readonly property bool interactive: enabled && !busy

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: size === "sm" ? Theme.control.sm : size === "lg" ? Theme.control.lg : Theme.control.md
    implicitWidth: Math.max(implicitHeight * 2.2, label.implicitWidth + leftPadding + rightPadding)
    leftPadding: size === "sm" ? Theme.spacing.md : Theme.spacing.lg
    rightPadding: leftPadding
    font.family: Theme.fontFamily
    font.pixelSize: size === "sm" ? Theme.fontSize.sm : Theme.fontSize.md
    font.weight: Font.DemiBold

    Accessible.role: Accessible.Button
    Accessible.name: shownText
    Accessible.onPressAction: if (interactive) clicked()

    Keys.onReturnPressed: event => activate(event)
    Keys.onEnterPressed: event => activate(event)
    function activate(event) {
        event.accepted = true
        if (interactive)
            clicked()
    }

    // A busy button takes no clicks or keys; callers keep `enabled` for their own rules.
    Keys.onSpacePressed: event => event.accepted = busy
    Keys.onReleased: event => event.accepted = busy && event.key === Qt.Key_Space
    MouseArea {
        anchors.fill: parent
        z: 10
        enabled: control.busy
        visible: enabled
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.BusyCursor
    }

    readonly property color fill: {
        if (!enabled)
            return variant === "ghost" ? "transparent" : Theme.surfaceRaised
        switch (variant) {
        case "primary": return down ? Theme.accentPressed : hovered && interactive ? Theme.accentHover : Theme.accent
        case "danger": return down ? Theme.danger : hovered && interactive ? Theme.dangerHover : Theme.danger
        case "ghost": return down ? Theme.pressOverlay : hovered && interactive ? Theme.hoverOverlay : "transparent"
        default: return down ? Theme.borderStrong : hovered && interactive ? Theme.surfaceOverlay : Theme.surfaceRaised
        }
    }
    readonly property color ink: !enabled ? Theme.textDisabled
                                 : variant === "primary" || variant === "danger" ? Theme.textOnAccent
                                 : variant === "ghost" ? Theme.textSecondary : Theme.textPrimary

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: Theme.spacing.sm
            opacity: control.busy ? 0.85 : 1

            MvSpinner {
                visible: control.busy
                anchors.verticalCenter: parent.verticalCenter
                size: control.font.pixelSize
                color: control.ink
                running: control.busy
            }
            MvIcon {
                visible: !control.busy && control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: control.font.pixelSize + 2
                color: control.ink
            }
            MvText {
                objectName: "buttonText"
                anchors.verticalCenter: parent.verticalCenter
                text: control.shownText
                font: control.font
                color: control.ink
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: Theme.radius.md
        opacity: control.busy ? 0.72 : 1
        color: control.fill
        border.width: control.variant === "secondary" ? 1 : 0
        border.color: Theme.borderStrong
        Behavior on color { ColorAnimation { duration: Theme.motion.fast } }

        MvFocusRing {
            visible: control.visualFocus
            radiusOf: parent.radius
        }
    }
}
