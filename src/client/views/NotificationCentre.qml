import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Mirvane.Views

// The notification centre: a modal panel over the whole window, opened from the launcher.
// A click outside or Escape closes it. Activating an entry closes the panel, marks the
// entry read when it was unread and opens its target; "Mark as read" keeps it open.
Popup {
    id: centre

    readonly property int itemCount: Notifications.notificationModel.count
    readonly property int unreadCount: Notifications.unreadCount

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: Theme.spacing.md
    y: parent ? parent.height - height - Theme.railHeight - Theme.spacing.sm : 0
    width: Theme.notificationCentreWidth
    height: Math.min(Theme.notificationCentreMaxHeight,
                     parent ? parent.height - Theme.railHeight - Theme.titleBarHeight - 2 * Theme.spacing.lg
                            : Theme.notificationCentreMaxHeight)
    padding: 0

    // The controller keeps the open state; the launcher and the entries change it.
    Connections {
        target: WorkspacePage
        function onNotificationCentreOpenChanged() { WorkspacePage.notificationCentreOpen ? centre.open() : centre.close() }
    }
    Component.onCompleted: if (WorkspacePage.notificationCentreOpen) open()
    onClosed: if (WorkspacePage.notificationCentreOpen) WorkspacePage.notificationCentreOpen = false
    // Going away while open (sign-out) must not leave the modal backdrop over the window.
    Component.onDestruction: {
        exit = null
        close()
    }

    T.Overlay.modal: Rectangle { color: Theme.backdropLight }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.motion.normal; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.motion.fast }
    }

    background: Item {
        MvShadow { target: surface; level: Theme.elevation.level3; radius: surface.radius }
        Rectangle {
            id: surface
            anchors.fill: parent
            radius: Theme.radius.lg
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.borderStrong
        }
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.tr.t("notifications.center.aria")

        Column {
            id: header
            x: Theme.spacing.lg
            y: Theme.spacing.lg
            width: parent.width - 2 * Theme.spacing.lg
            spacing: Theme.spacing.xs

            Item {
                width: parent.width
                height: Math.max(titleRow.implicitHeight, actions.implicitHeight)
                Row {
                    id: titleRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing.sm
                    MvText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.tr.t("notifications.center.title")
                        color: Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.lg + 2
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Rectangle {
                        objectName: "unreadChip"
                        visible: centre.unreadCount > 0
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: chipText.implicitWidth + 2 * Theme.spacing.sm
                        implicitHeight: chipText.implicitHeight + 4
                        radius: Theme.radius.pill
                        color: Theme.accentSubtle
                        MvText {
                            id: chipText
                            objectName: "unreadChipText"
                            anchors.centerIn: parent
                            text: I18n.tr.t("notifications.center.unreadCount", { count: I18n.tr.formatNumber(centre.unreadCount) })
                            color: Theme.accentHover
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.xs
                            font.weight: Font.Bold
                        }
                    }
                }
                Row {
                    id: actions
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: Theme.spacing.xs
                    MvButton {
                        objectName: "markAllRead"
                        variant: "ghost"
                        size: "sm"
                        iconName: "check"
                        text: I18n.tr.t("notifications.center.markAllRead")
                        enabled: centre.itemCount > 0 && centre.unreadCount > 0
                        onClicked: WorkspacePage.markAllNotificationsRead()
                    }
                    MvIconButton {
                        objectName: "closeCentre"
                        iconName: "close"
                        size: Theme.control.sm
                        iconSize: 16
                        label: I18n.tr.t("common.close")
                        Accessible.name: I18n.tr.t("notifications.center.closeAria")
                        onClicked: centre.close()
                    }
                }
            }
            MvText {
                objectName: "centreSubtitle"
                width: parent.width
                text: centre.unreadCount > 0 ? I18n.tr.t("notifications.center.subtitleUnread", { count: centre.unreadCount })
                                             : I18n.tr.t("notifications.center.subtitleEmpty")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }

        Rectangle {
            id: rule
            anchors { top: header.bottom; topMargin: Theme.spacing.md; left: parent.left; right: parent.right }
            height: 1
            color: Theme.border
        }

        ListView {
            id: list
            objectName: "notificationList"
            anchors { top: rule.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacing.sm }
            clip: true
            spacing: Theme.spacing.xxs
            model: Notifications.notificationModel
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: NotificationEntry {
                required property var record
                width: ListView.view.width
                item: record
                onClicked: activate()
            }
        }

        Column {
            objectName: "centreEmpty"
            visible: centre.itemCount === 0
            anchors.centerIn: list
            width: list.width - 2 * Theme.spacing.xl
            spacing: Theme.spacing.sm
            MvIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "bell"; size: 32; color: Theme.textMuted }
            MvText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: I18n.tr.t("notifications.center.emptyTitle")
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md + 1
                font.weight: Font.DemiBold
            }
            MvText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: I18n.tr.t("notifications.center.emptyBody")
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
            }
        }
    }
}
