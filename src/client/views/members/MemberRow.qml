import QtQuick
import Mirvane.Views

// One member: avatar with presence dot, the name in the member's colour (bot badge for
// bots) and a second line (server mute, local mute, else presence). Right-click, the Menu
// key or Shift+F10 open the member menu.
FocusScope {
    id: row

    required property var record
    required property int index

    signal menuRequested(string userId, point pointer)

    objectName: "memberRow_" + record.userId
    implicitHeight: Theme.control.lg
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: record.label + ", " + I18n.tr.t(record.statusKey)
    Accessible.onPressAction: openMenu()

    function openMenu() { menuRequested(record.userId, mapToItem(null, width / 2, height)) }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
            || event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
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
            source: row.record.avatarUrl
            name: row.record.label
            userId: row.record.userId
            presence: row.record.presence
            presenceLabel: I18n.tr.t(Theme.presenceLabelKey(row.record.presence))
        }
        Column {
            anchors { left: avatar.right; leftMargin: Theme.spacing.sm; right: parent.right; rightMargin: Theme.spacing.sm
                      verticalCenter: parent.verticalCenter }
            Row {
                width: parent.width
                spacing: Theme.spacing.xs
                MvText {
                    width: Math.min(implicitWidth, parent.width - (bot.visible ? bot.width + parent.spacing : 0))
                    text: row.record.label
                    elide: Text.ElideRight
                    color: row.record.color !== "" ? row.record.color : Theme.textPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.md
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                SidebarBadge {
                    id: bot
                    visible: row.record.isBot
                    text: I18n.tr.t("common.botBadge")
                }
            }
            MvText {
                width: parent.width
                text: I18n.tr.t(row.record.statusKey)
                elide: Text.ElideRight
                color: row.record.statusKey === "members.status.serverMuted" ? Theme.dangerText : Theme.textMuted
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
                row.menuRequested(row.record.userId, mapToItem(null, mouse.x, mouse.y))
            else
                row.openMenu()
        }
    }
}
