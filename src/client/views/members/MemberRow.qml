import QtQuick
import Mirvane.Views

// One member: avatar with presence dot, the name in the member's colour (bot badge for
// bots) and a second line (server mute, local mute, else presence). Click, Enter or Space
// open the member popout; right-click, the Menu key or Shift+F10 open the member menu.
FocusScope {
    id: row

    // Roles of MembersPanel.rows, one plain value each.
    required property string recordId
    required property string label
    required property string nameColor
    required property string avatarUrl
    required property string presence
    required property string statusKey
    required property bool isBot
    required property int index

    signal menuRequested(string userId, point pointer)
    signal popoutRequested(string userId, rect anchor)

    objectName: "memberRow_" + recordId
    implicitHeight: Theme.control.lg
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label + ", " + I18n.tr.t(statusKey)
    Accessible.onPressAction: openPopout()

    function openMenu() { menuRequested(recordId, mapToItem(null, width / 2, height)) }
    function openPopout() {
        const corner = mapToItem(null, 0, 0)
        popoutRequested(recordId, Qt.rect(corner.x, corner.y, width, height))
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            row.openPopout()
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            row.openMenu()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.md
        color: area.containsMouse ? Theme.hoverOverlay : "transparent"
        MvFocusRing { visible: row.activeFocus; radiusOf: parent.radius }

        MvAvatar {
            id: avatar
            anchors { left: parent.left; leftMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
            size: 30
            source: row.avatarUrl
            name: row.label
            userId: row.recordId
            presence: row.presence
            presenceLabel: I18n.tr.t(Theme.presenceLabelKey(row.presence))
        }
        Column {
            anchors { left: avatar.right; leftMargin: Theme.spacing.sm; right: parent.right; rightMargin: Theme.spacing.sm
                      verticalCenter: parent.verticalCenter }
            Row {
                width: parent.width
                spacing: Theme.spacing.xs
                MvText {
                    width: Math.min(implicitWidth, parent.width - (bot.visible ? bot.width + parent.spacing : 0))
                    text: row.label
                    elide: Text.ElideRight
                    color: row.nameColor !== "" ? row.nameColor : Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                SidebarBadge {
                    id: bot
                    visible: row.isBot
                    text: I18n.tr.t("common.botBadge")
                }
            }
            MvText {
                width: parent.width
                text: I18n.tr.t(row.statusKey)
                elide: Text.ElideRight
                color: row.statusKey === "members.status.serverMuted" ? Theme.dangerText : Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                Accessible.ignored: true
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            row.forceActiveFocus()
            if (mouse.button === Qt.RightButton)
                row.menuRequested(row.recordId, mapToItem(null, mouse.x, mouse.y))
            else
                row.openPopout()
        }
    }
}
