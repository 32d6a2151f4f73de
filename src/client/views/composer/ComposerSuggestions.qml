pragma ComponentBehavior: Bound
import QtQuick
import Mirvane.Views
import "../components/Press.js" as Press

// The popover over a mention input (the composer's, an inline edit's): the editor's "@"
// candidates, or the composer's slash commands while those are open. A press applies an
// entry without taking focus from the input.
Rectangle {
    id: popover

    // The MentionEditor whose candidates show.
    required property var editor
    // Slash commands, shown instead while open (the composer only).
    property bool slash: false
    property var slashModel: null
    property int slashHighlighted: 0
    signal slashApplied(int index)

    readonly property var model: slash ? slashModel : editor.suggestions
    readonly property int highlighted: slash ? slashHighlighted : editor.highlighted
    // Room for the title line of the command list.
    readonly property int titleSpace: slash ? Theme.spacing.xl : 0

    visible: slash || editor.suggestionsOpen
    height: Math.min(list.contentHeight + 2 * Theme.spacing.xs + titleSpace, 320)
    radius: Theme.radius.md
    color: Theme.surfaceOverlay
    border.width: 1
    border.color: Theme.borderStrong

    Accessible.role: Accessible.List
    Accessible.name: slash ? I18n.tr.t("chat.slashSuggestions.aria") : "Etiketleme önerileri"

    MvText {
        id: title
        visible: popover.slash
        x: Theme.spacing.md
        y: Theme.spacing.xs
        text: I18n.tr.t("chat.slashSuggestions.title")
        color: Theme.textMuted
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.DemiBold
    }

    ListView {
        id: list
        objectName: "suggestionList"
        anchors { fill: parent; topMargin: Theme.spacing.xs + popover.titleSpace; bottomMargin: Theme.spacing.xs }
        clip: true
        model: popover.model
        currentIndex: popover.highlighted
        boundsBehavior: Flickable.StopAtBounds
        delegate: Rectangle {
            id: entry
            required property var record
            required property int index
            readonly property bool isRole: entry.record.type === "role"
            // Members, then roles: each section's title above its first entry.
            readonly property bool titled: !popover.slash && entry.record.sectionStart === true
            readonly property real titleHeight: titled ? sectionTitle.implicitHeight + Theme.spacing.xs : 0
            width: ListView.view.width
            height: Theme.control.md + (popover.slash ? Theme.spacing.md : 0) + titleHeight
            color: "transparent"

            MvText {
                id: sectionTitle
                objectName: "mentionSectionTitle"
                visible: entry.titled
                x: Theme.spacing.md
                text: entry.titled ? entry.record.section : ""
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                anchors { fill: parent; topMargin: entry.titleHeight }
                color: entry.index === popover.highlighted ? Theme.accentSubtle : area.containsMouse ? Theme.hoverOverlay : "transparent"
            }

            Accessible.role: Accessible.ListItem
            Accessible.name: popover.slash ? "/" + entry.record.name + " " + entry.record.description : "@" + entry.record.label
            Accessible.selected: entry.index === popover.highlighted
            Accessible.onPressAction: entry.apply()

            function apply() {
                if (popover.slash)
                    popover.slashApplied(entry.index)
                else
                    popover.editor.applySuggestion(entry.index)
            }

            Row {
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: Theme.spacing.md
                          verticalCenterOffset: entry.titleHeight / 2 }
                spacing: Theme.spacing.sm
                MvAvatar {
                    visible: !entry.isRole
                    size: 24
                    anchors.verticalCenter: parent.verticalCenter
                    source: entry.record.avatarUrl || ""
                    name: popover.slash ? entry.record.name : entry.record.label
                }
                Rectangle {
                    visible: entry.isRole
                    width: 10
                    height: 10
                    radius: 5
                    anchors.verticalCenter: parent.verticalCenter
                    color: entry.record.colorHex ? entry.record.colorHex : Theme.textMuted
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40
                    MvText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: popover.slash ? "/" + entry.record.name + "  ·  " + entry.record.botDisplayName
                                            : entry.record.label + "  " + entry.record.secondaryLabel
                        color: !popover.slash && entry.record.colorHex ? entry.record.colorHex : Theme.textPrimary
                    }
                    MvText {
                        visible: popover.slash
                        width: parent.width
                        elide: Text.ElideRight
                        text: popover.slash ? entry.record.syntax + "  —  " + entry.record.description : ""
                        color: Theme.textMuted
                        font.pixelSize: Theme.fontSize.sm
                    }
                }
            }
            MouseArea {
                id: area
                anchors { fill: parent; topMargin: entry.titleHeight }
                hoverEnabled: true
                onPressed: mouse => {
                    mouse.accepted = true
                    entry.apply()
                }
            }
        }
    }
}
