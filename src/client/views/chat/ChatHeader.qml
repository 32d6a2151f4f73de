import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// The chat panel's top line: "#", the channel name and its topic, the search field, the
// pins toggle and the member chip.
Item {
    id: header

    // Down from the search field moves into the results.
    signal searchResultsWanted()
    readonly property alias searchField: searchField

    property string channelName
    property string topic
    property int memberCount: 0

    implicitHeight: Theme.control.lg + 2 * Theme.spacing.sm

    RowLayout {
        anchors { fill: parent; leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.md }
        spacing: Theme.spacing.sm

        MvIcon {
            name: "hash"
            color: Theme.textMuted
            size: 20
        }
        MvText {
            objectName: "chatChannelName"
            text: header.channelName
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.Bold
            elide: Text.ElideRight
            Layout.maximumWidth: header.width * 0.4
            Accessible.role: Accessible.Heading
            Accessible.name: "#" + text
        }
        Rectangle {
            width: 1
            height: Theme.fontSize.lg
            color: Theme.borderStrong
            visible: topicText.text !== ""
        }
        MvText {
            id: topicText
            objectName: "chatTopic"
            text: header.topic
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSize.sm
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SearchField {
            id: searchField
            objectName: "searchField"
            // Narrow, so the topic keeps its room.
            Layout.preferredWidth: 152
            onResultsWanted: header.searchResultsWanted()
        }
        MvIconButton {
            objectName: "pinsToggle"
            iconName: "pin"
            label: I18n.tr.t("chat.pins.title")
            checkable: true
            checked: Pins.open
            onClicked: Pins.open = checked
        }
        // The member count; the member list it will open comes with the members panel.
        Rectangle {
            objectName: "memberChip"
            visible: header.memberCount > 0
            implicitHeight: Theme.control.sm
            implicitWidth: chipRow.implicitWidth + 2 * Theme.spacing.md
            radius: Theme.radius.pill
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border
            Accessible.role: Accessible.StaticText
            Accessible.name: chipText.text
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: Theme.spacing.xs
                MvIcon { name: "user"; size: 14; anchors.verticalCenter: parent.verticalCenter }
                MvText {
                    id: chipText
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tr.t("common.membersCount", { count: I18n.tr.formatNumber(header.memberCount) })
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
