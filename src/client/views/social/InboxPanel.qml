pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// The social home's left column: the conversations, newest first, with a search box, the
// type filter, the pending entry of a contact without a conversation, and empty states.
Rectangle {
    id: panel

    color: Theme.surface
    radius: Theme.radius.lg
    border.width: 1
    border.color: Theme.border
    clip: true

    Accessible.role: Accessible.Pane
    Accessible.name: I18n.tr.t("social.inbox.title")

    ColumnLayout {
        anchors { fill: parent; margins: Theme.spacing.md }
        spacing: Theme.spacing.sm

        SectionKicker { text: I18n.tr.t("social.inbox.kicker") }
        MvText {
            objectName: "inboxTitle"
            text: I18n.tr.t("social.inbox.title")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.DemiBold
        }
        MvText {
            objectName: "inboxSubtitle"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
            text: ConversationInbox.conversationCount > 0
                  ? I18n.tr.t("social.inbox.subtitle", { count: ConversationInbox.conversationCount,
                                                          activeCount: ConversationInbox.activeVoiceCount })
                  : I18n.tr.t("social.inbox.emptySubtitle")
        }

        MvTextField {
            objectName: "inboxSearch"
            Layout.fillWidth: true
            placeholder: I18n.tr.t("social.inbox.searchPlaceholder")
            Accessible.name: I18n.tr.t("social.inbox.searchAria")
            text: ConversationInbox.searchText
            onTextEdited: value => ConversationInbox.searchText = value
        }

        Row {
            spacing: Theme.spacing.xs
            Repeater {
                model: ["all", "direct", "group"]
                MvChip {
                    required property string modelData
                    objectName: "inboxFilter_" + modelData
                    text: I18n.tr.t("social.inbox.filter." + modelData)
                    checkable: true
                    checked: ConversationInbox.filter === modelData
                    onClicked: ConversationInbox.filter = modelData
                }
            }
        }

        InboxPendingEntry {
            objectName: "inboxPendingEntry"
            Layout.fillWidth: true
            visible: ConversationInbox.pendingEntry !== null && ConversationInbox.pendingEntry !== undefined
            entry: ConversationInbox.pendingEntry
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "inboxList"
                anchors.fill: parent
                clip: true
                spacing: Theme.spacing.xxs
                model: ConversationInbox.entries
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: I18n.tr.t("social.inbox.title")
                delegate: InboxEntry {
                    required property var record
                    required property int index
                    width: list.width
                    entry: record
                    isCurrent: ListView.isCurrentItem
                }
            }

            Column {
                objectName: "inboxEmpty"
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacing.md
                visible: ConversationInbox.emptyState !== ""
                spacing: Theme.spacing.xs
                MvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font.weight: Font.DemiBold
                    text: ConversationInbox.emptyState === "noResults" ? I18n.tr.t("social.inbox.noResultsTitle")
                                                                        : I18n.tr.t("social.inbox.noConversationsTitle")
                }
                MvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                    text: ConversationInbox.emptyState === "noResults" ? I18n.tr.t("social.inbox.noResultsBody")
                                                                        : I18n.tr.t("social.inbox.noConversationsBody")
                }
            }
        }
    }
}
