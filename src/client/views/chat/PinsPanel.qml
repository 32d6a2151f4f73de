pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views

// The channel's pinned messages, in the service's order. Choosing one jumps the message
// list to it and closes the panel.
FloatingPanel {
    id: panel

    property real maxHeight: 520

    function focusList() {
        if (pinList.count > 0) {
            pinList.currentIndex = Math.max(0, pinList.currentIndex)
            pinList.forceActiveFocus()
        }
    }

    readonly property string bodyState: Pins.loading ? "loading"
                                      : Pins.error !== "" ? "error"
                                      : pinList.count === 0 ? "empty" : "pins"

    visible: Pins.open
    kicker: I18n.tr.t("chat.pins.kicker")
    title: I18n.tr.t("chat.pins.panelTitle")
    subtitle: Pins.loading ? I18n.tr.t("common.loading")
            : I18n.tr.t("chat.pins.count", { count: I18n.tr.formatNumber(pinList.count) })
    closeLabel: I18n.tr.t("chat.pins.closeAria")
    onCloseRequested: Pins.close()
    height: Math.min(maxHeight, headerHeight + (bodyState === "pins" ? pinList.contentHeight + 2 * Theme.spacing.sm
                                                                     : stateText.implicitHeight + 3 * Theme.spacing.xl))

    Column {
        visible: panel.bodyState !== "pins"
        anchors { top: parent.top; left: parent.left; right: parent.right; topMargin: Theme.spacing.xl }
        spacing: Theme.spacing.sm
        MvSpinner {
            visible: panel.bodyState === "loading"
            anchors.horizontalCenter: parent.horizontalCenter
        }
        MvIcon {
            visible: panel.bodyState === "empty"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "pin"
            size: 22
            color: Theme.textMuted
        }
        MvText {
            visible: panel.bodyState === "error"
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.tr.t("chat.pins.errorTitle")
            color: Theme.dangerText
            font.weight: Font.DemiBold
        }
        MvText {
            id: stateText
            objectName: "pinsState"
            width: parent.width - 2 * Theme.spacing.lg
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            text: panel.bodyState === "loading" ? I18n.tr.t("chat.pins.loading")
                : panel.bodyState === "error" ? Pins.error
                : I18n.tr.t("chat.pins.empty")
            Accessible.role: panel.bodyState === "error" ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: text
        }
    }

    ListView {
        id: pinList
        objectName: "pinList"
        visible: panel.bodyState === "pins"
        anchors { fill: parent; margins: Theme.spacing.sm }
        clip: true
        spacing: Theme.spacing.xxs
        model: Pins.pins
        currentIndex: -1
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: I18n.tr.t("chat.pins.title")
        delegate: PanelMessageEntry {
            required property var record
            required property int index
            width: ListView.view.width
            author: record.authorDisplayName
            time: record.time !== "" ? I18n.tr.formatDateTime(record.time, { day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" })
                                     : I18n.tr.t("notifications.time.justNow")
            excerpt: record.excerpt
            current: pinList.activeFocus && index === pinList.currentIndex
            onChosen: Pins.choose(record.id)
        }
        Keys.onReturnPressed: Pins.chooseRow(currentIndex)
        Keys.onEnterPressed: Pins.chooseRow(currentIndex)
        Keys.onEscapePressed: Pins.close()
    }
}
