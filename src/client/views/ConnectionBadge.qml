pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// Four signal bars (5, 8, 11 and 14 px) with a tooltip. `badge` is {bars, tone, text}
// as VoiceSession and UserPanelState give it: bar i is lit below `bars`; the offline tone
// draws every bar as offline. Focusable so the tooltip is reachable from the keyboard.
Item {
    id: badgeItem

    property var badge: ({ bars: 0, tone: "neutral", text: "" })
    readonly property int bars: badge ? badge.bars : 0
    readonly property string tone: badge ? badge.tone : "neutral"
    readonly property string tip: badge ? badge.text : ""
    readonly property bool pointed: hover.hovered || activeFocus

    implicitWidth: barsRow.implicitWidth + 2 * Theme.spacing.xs
    implicitHeight: 22
    activeFocusOnTab: true
    Accessible.role: Accessible.StaticText
    Accessible.name: tip
    Accessible.focusable: true

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.sm
        color: badgeItem.pointed ? Theme.hoverOverlay : "transparent"
        MvFocusRing { visible: badgeItem.activeFocus; radiusOf: parent.radius }
    }

    Row {
        id: barsRow
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: [5, 8, 11, 14]
            Rectangle {
                required property int index
                required property int modelData
                objectName: "bar" + index
                readonly property bool lit: badgeItem.tone === "offline" || index < badgeItem.bars
                // Bottom-aligned on the tallest bar.
                y: 14 - modelData
                width: 3
                height: modelData
                radius: 1
                color: badgeItem.tone === "offline" ? Theme.danger
                     : !lit ? Theme.borderStrong
                     : badgeItem.tone === "live" ? Theme.success : Theme.textSecondary
            }
        }
    }

    MvToolTip {
        visible: badgeItem.tip !== "" && badgeItem.pointed
        text: badgeItem.tip
    }
}
