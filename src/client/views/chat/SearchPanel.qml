pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// Results of the header's search in this channel, with the author filter and paging back.
// Choosing a result jumps the message list to it and closes the panel.
FloatingPanel {
    id: panel

    property real maxHeight: 520
    // Up from the first result gives the keys back to the header's field.
    signal leaveToField()

    function focusResults() {
        if (results.count > 0) {
            results.currentIndex = Math.max(0, results.currentIndex)
            results.forceActiveFocus()
        }
    }

    readonly property string bodyState: MessageSearch.queryTooShort ? "ready"
                                      : MessageSearch.loading ? "loading"
                                      : MessageSearch.error !== "" ? "error"
                                      : results.count === 0 ? "empty" : "results"

    visible: MessageSearch.open
    kicker: I18n.tr.t("chat.search.kicker")
    title: I18n.tr.t("chat.search.panelTitle")
    subtitle: MessageSearch.queryTooShort ? I18n.tr.t("chat.search.minChars")
            : I18n.tr.t("chat.search.resultsCount", { count: I18n.tr.formatNumber(results.count) })
    closeLabel: I18n.tr.t("chat.search.closeAria")
    onCloseRequested: MessageSearch.close()
    height: Math.min(maxHeight, headerHeight + filterRow.height + Theme.spacing.sm
                     + (bodyState === "results" ? results.contentHeight + Theme.spacing.sm : stateText.implicitHeight + 2 * Theme.spacing.xl))

    Item {
        id: filterRow
        width: parent.width
        height: Theme.control.sm + Theme.spacing.md
        MvButton {
            id: authorButton
            objectName: "authorFilter"
            anchors { left: parent.left; leftMargin: Theme.spacing.md; bottom: parent.bottom }
            size: "sm"
            variant: "secondary"
            text: I18n.tr.t("chat.search.authorFilter") + ": "
                  + (MessageSearch.authorLabel !== "" ? MessageSearch.authorLabel : I18n.tr.t("chat.search.allUsers"))
            onClicked: authorMenu.popup(authorButton, 0, authorButton.height)
        }
        MvMenu {
            id: authorMenu
            objectName: "authorMenu"
            MvMenuItem {
                text: I18n.tr.t("chat.search.allUsers")
                checkable: true
                checked: MessageSearch.authorId === ""
                onTriggered: MessageSearch.authorId = ""
            }
            Instantiator {
                model: MessageSearch.authors
                delegate: MvMenuItem {
                    required property var record
                    text: record.label
                    checkable: true
                    checked: MessageSearch.authorId === record.id
                    onTriggered: MessageSearch.authorId = record.id
                }
                onObjectAdded: (index, object) => authorMenu.insertItem(index + 1, object as MvMenuItem)
                onObjectRemoved: (index, object) => authorMenu.removeItem(object as MvMenuItem)
            }
        }
    }

    // Ready, loading, failed or empty: one line of text with an icon or spinner.
    Column {
        id: stateView
        visible: panel.bodyState !== "results"
        anchors { top: filterRow.bottom; left: parent.left; right: parent.right; topMargin: Theme.spacing.xl }
        spacing: Theme.spacing.sm
        MvIcon {
            visible: panel.bodyState === "ready"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "search"
            size: 22
            color: Theme.textMuted
        }
        MvSpinner {
            visible: panel.bodyState === "loading"
            anchors.horizontalCenter: parent.horizontalCenter
        }
        MvText {
            visible: panel.bodyState === "error"
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.tr.t("chat.search.errorTitle")
            color: Theme.dangerText
            font.weight: Font.DemiBold
        }
        MvText {
            id: stateText
            objectName: "searchState"
            width: parent.width - 2 * Theme.spacing.lg
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            text: panel.bodyState === "ready" ? I18n.tr.t("chat.search.ready")
                : panel.bodyState === "loading" ? I18n.tr.t("chat.search.loading")
                : panel.bodyState === "error" ? MessageSearch.error
                : I18n.tr.t("chat.search.empty")
            Accessible.role: panel.bodyState === "error" ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: text
        }
    }

    ListView {
        id: results
        objectName: "searchResults"
        visible: panel.bodyState === "results"
        anchors { top: filterRow.bottom; left: parent.left; right: parent.right; bottom: parent.bottom
                  margins: Theme.spacing.sm }
        clip: true
        spacing: Theme.spacing.xxs
        model: MessageSearch.results
        currentIndex: -1
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("chat.search.panelTitle")
        delegate: PanelMessageEntry {
            required property var record
            required property int index
            width: ListView.view.width
            author: record.authorDisplayName
            time: I18n.tr.formatDateTime(record.createdAt, { day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" })
            excerpt: record.excerpt
            current: results.activeFocus && index === results.currentIndex
            onChosen: MessageSearch.choose(record.id)
        }
        footer: Item {
            width: ListView.view.width
            height: MessageSearch.hasMore ? Theme.control.sm + Theme.spacing.md : 0
            MvButton {
                objectName: "loadMoreResults"
                visible: MessageSearch.hasMore
                anchors.centerIn: parent
                size: "sm"
                variant: "ghost"
                text: I18n.tr.t("chat.search.loadMore")
                busy: MessageSearch.loadingMore
                busyText: I18n.tr.t("common.loading")
                onClicked: MessageSearch.loadMore()
            }
        }
        Keys.onReturnPressed: choose()
        Keys.onEnterPressed: choose()
        Keys.onEscapePressed: MessageSearch.close()
        Keys.onUpPressed: event => {
            if (currentIndex <= 0)
                panel.leaveToField()
            else
                decrementCurrentIndex()
        }
        function choose() { MessageSearch.chooseRow(currentIndex) }
    }
}
