pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "../components/Press.js" as Press

// The reactions under a message: one pill per emoji with its count (pressing toggles the
// user's own reaction), a details button beside each, and the add button. pickerAnchor
// stays in place even when nothing else shows, so the hover action can open the picker.
Flow {
    id: bar

    property var entries: []
    property string messageId
    property string channelId
    // Set for a conversation's message: its scope, where everyone may react.
    property string conversationId
    readonly property var scope: conversationId !== "" ? ({ kind: "conversation", conversationId: conversationId })
                                 : ({ kind: "channel", channelId: channelId, serverId: Workspace.activeServerId })
    readonly property bool mayAdd: conversationId !== "" || ChatList.mayAddReactions
    readonly property alias pickerAnchor: anchorItem
    // No add button while a message has no reactions; its hover action opens the picker.
    readonly property bool showsAddButton: mayAdd && entries.length > 0

    signal detailsRequested(var entry)
    signal pickerRequested(Item anchor)

    spacing: Theme.spacing.xs

    Item {
        id: anchorItem
        width: 1
        height: bar.entries.length > 0 ? Theme.control.sm : 1
    }

    Repeater {
        model: bar.entries
        delegate: Row {
            id: pillRow
            required property var modelData
            readonly property var entry: modelData
            readonly property string summary: entry.name + " ile tepki verildi, " + entry.count + " kişi"
            spacing: 2

            AbstractButton {
                id: pill
                objectName: "reactionPill"
                enabled: bar.mayAdd && Reactions.runningKey !== pillRow.entry.key
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                checkable: false
                implicitHeight: Theme.control.sm
                implicitWidth: pillContent.implicitWidth + 2 * Theme.spacing.sm
                Accessible.role: Accessible.Button
                Accessible.name: pillRow.summary
                Accessible.checkable: true
                Accessible.checked: pillRow.entry.reactedByCurrentUser === true
                Accessible.onPressAction: Press.click(pill)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: Reactions.toggle(bar.scope, bar.messageId, pillRow.entry)

                MvToolTip {
                    visible: pill.hovered
                    text: pillRow.entry.name
                }
                background: Rectangle {
                    radius: Theme.radius.pill
                    color: pillRow.entry.reactedByCurrentUser ? Theme.accentSubtle
                           : pill.hovered ? Theme.surfaceOverlay : Theme.surfaceRaised
                    border.width: 1
                    border.color: pillRow.entry.reactedByCurrentUser ? Theme.accentBorder : Theme.border
                    opacity: pill.enabled ? 1 : 0.6
                    MvFocusRing { visible: pill.visualFocus }
                }
                contentItem: Row {
                    id: pillContent
                    spacing: Theme.spacing.xs
                    Image {
                        visible: pillRow.entry.kind === "custom"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        source: pillRow.entry.customEmoji ? pillRow.entry.customEmoji.imageUrl || "" : ""
                        sourceSize.width: 32
                        sourceSize.height: 32
                        asynchronous: true
                    }
                    MvText {
                        visible: pillRow.entry.kind !== "custom"
                        anchors.verticalCenter: parent.verticalCenter
                        text: pillRow.entry.unicodeEmoji || ""
                        font.pixelSize: Theme.fontSize.md
                    }
                    MvText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.tr.formatNumber(pillRow.entry.count)
                        color: pillRow.entry.reactedByCurrentUser ? Theme.accentHover : Theme.textSecondary
                        font.pixelSize: Theme.fontSize.sm
                        font.weight: Font.DemiBold
                    }
                }
            }
            MvIconButton {
                id: detailsButton
                objectName: "reactionDetails"
                size: Theme.control.sm
                iconSize: 12
                iconName: "chevronDown"
                label: pillRow.entry.name + " tepkisini görüntüle"
                showToolTip: false
                onClicked: bar.detailsRequested(pillRow.entry)
                MvToolTip {
                    visible: detailsButton.hovered
                    text: "Kimler tepki verdi"
                }
                background: Rectangle {
                    radius: Theme.radius.pill
                    color: detailsButton.hovered ? Theme.surfaceOverlay : Theme.surfaceRaised
                    border.width: 1
                    border.color: Theme.border
                }
            }
        }
    }

    MvIconButton {
        objectName: "addReaction"
        visible: bar.showsAddButton
        enabled: bar.mayAdd
        size: Theme.control.sm
        iconSize: 14
        iconName: "smile"
        label: "Tepki ekle"
        onClicked: bar.pickerRequested(anchorItem)
    }
}
