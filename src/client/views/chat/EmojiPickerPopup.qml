pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views
import "../components/Press.js" as Press

// The reaction picker beside a message: the built-in emoji, then the server's custom
// emoji. A pick the user already reacted with takes it back; any pick closes the picker.
// A press outside or Escape closes it too.
Popup {
    id: picker

    property string channelId
    property string conversationId
    property string messageId

    function show(channelId, messageId, anchor) {
        if (!ChatList.mayAddReactions)
            return
        picker.channelId = channelId
        picker.conversationId = ""
        picker.messageId = messageId
        EmojiPicker.source = Workspace.activeServerId
        place(anchor)
    }
    // A conversation's message: everyone may react, with the user's own custom emoji set.
    function showInConversation(conversationId, messageId, anchor) {
        picker.channelId = ""
        picker.conversationId = conversationId
        picker.messageId = messageId
        EmojiPicker.source = "global"
        place(anchor)
    }
    function place(anchor) {
        const overlay = picker.parent
        const point = anchor.mapToItem(overlay, 0, 0)
        const margin = Theme.spacing.md
        x = Math.max(margin, Math.min(point.x, overlay.width - width - margin))
        y = point.y - height - Theme.spacing.xs >= margin ? point.y - height - Theme.spacing.xs
                                                        : Math.min(point.y + anchor.height + Theme.spacing.xs,
                                                                   overlay.height - height - margin)
        open()
        EmojiPicker.opened()
    }

    function pick(emoji, customEmoji) {
        const scope = conversationId !== "" ? { kind: "conversation", conversationId: conversationId }
                                            : { kind: "channel", channelId: channelId, serverId: Workspace.activeServerId }
        if (customEmoji)
            Reactions.pickCustom(scope, messageId, customEmoji)
        else
            Reactions.pickUnicode(scope, messageId, emoji)
        close()
    }

    parent: T.Overlay.overlay
    width: 340
    height: Math.min(420, column.implicitHeight + 2 * padding)
    padding: Theme.spacing.md
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Item {
        MvShadow { target: surface; level: Theme.elevation.level2; radius: surface.radius }
        Rectangle {
            id: surface
            anchors.fill: parent
            radius: Theme.radius.lg
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.borderStrong
        }
    }

    contentItem: Flickable {
        clip: true
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.tr.t("chat.reactionPicker.title")

        Column {
            id: column
            width: parent.width
            spacing: Theme.spacing.sm

            Item {
                width: parent.width
                implicitHeight: heading.implicitHeight
                Column {
                    id: heading
                    width: parent.width - closeButton.width
                    MvText {
                        text: I18n.tr.t("chat.reactionPicker.title")
                        font.weight: Font.DemiBold
                    }
                    MvText {
                        width: parent.width
                        text: I18n.tr.t("chat.reactionPicker.subtitle")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSize.xs
                        wrapMode: Text.Wrap
                    }
                }
                MvIconButton {
                    id: closeButton
                    anchors.right: parent.right
                    size: Theme.control.sm
                    iconName: "close"
                    label: I18n.tr.t("common.close")
                    onClicked: picker.close()
                }
            }

            PickerSectionTitle { text: I18n.tr.t("chat.reactionPicker.unicodeTitle") }
            Flow {
                objectName: "unicodeEmoji"
                width: parent.width
                spacing: 2
                Accessible.role: Accessible.List
                Accessible.name: I18n.tr.t("chat.reactionPicker.unicodeAria")
                Repeater {
                    model: EmojiPicker
                    delegate: EmojiChoice {
                        visible: section === "unicode"
                        onChosen: picker.pick(emoji, null)
                    }
                }
            }

            Column {
                width: parent.width
                spacing: Theme.spacing.sm
                visible: EmojiPicker.source !== ""
                PickerSectionTitle { text: I18n.tr.t("chat.reactionPicker.customTitle") }
                MvText {
                    visible: EmojiPicker.customLoading
                    text: I18n.tr.t("chat.reactionPicker.loading")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
                MvText {
                    visible: !EmojiPicker.customLoading && EmojiPicker.customCount === 0
                    text: I18n.tr.t("chat.reactionPicker.empty")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
                Flow {
                    objectName: "customEmoji"
                    width: parent.width
                    spacing: 2
                    Accessible.role: Accessible.List
                    Accessible.name: I18n.tr.t("chat.reactionPicker.customAria")
                    Repeater {
                        model: EmojiPicker
                        delegate: EmojiChoice {
                            visible: section === "custom"
                            onChosen: picker.pick("", customEmoji)
                        }
                    }
                }
            }
        }
    }

    component PickerSectionTitle: MvText {
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1
        font.capitalization: Font.AllUppercase
    }

    component EmojiChoice: AbstractButton {
        id: choice
        required property string section
        required property string emoji
        required property var customEmoji
        required property string name
        required property string title
        required property string imageUrl
        signal chosen()

        implicitWidth: section === "custom" ? 72 : 36
        implicitHeight: section === "custom" ? 56 : 36
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: section === "custom" ? title : I18n.tr.t("chat.reactionPicker.pickEmoji", { emoji: emoji })
        Accessible.onPressAction: Press.click(choice)
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: chosen()

        MvToolTip { visible: choice.hovered && choice.section === "custom"; text: choice.title }

        background: Rectangle {
            radius: Theme.radius.md
            color: choice.hovered || choice.visualFocus ? Theme.hoverOverlay : "transparent"
            MvFocusRing { visible: choice.visualFocus }
        }
        contentItem: Item {
            MvText {
                anchors.centerIn: parent
                visible: choice.section === "unicode"
                text: choice.emoji
                font.pixelSize: Theme.fontSize.xl
            }
            Column {
                anchors.centerIn: parent
                visible: choice.section === "custom"
                spacing: 2
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 28
                    height: 28
                    source: choice.imageUrl
                    sourceSize.width: 56
                    sourceSize.height: 56
                    asynchronous: true
                }
                MvText {
                    width: 68
                    horizontalAlignment: Text.AlignHCenter
                    text: choice.name
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.xs
                    elide: Text.ElideRight
                }
            }
        }
    }
}
