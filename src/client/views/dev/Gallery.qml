import QtQuick
import QtQuick.Layouts
import Mirvane.Views

// Every component in its main states on one page, for looking at and for screenshots.
// Development only: no view opens it.
Rectangle {
    id: gallery

    width: 1180
    height: grid.y + grid.height + Theme.spacing.xl
    color: Theme.background

    component SectionTitle: MvText {
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSize.xs
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        font.capitalization: Font.AllUppercase
    }

    component Card: Rectangle {
        id: card
        default property alias content: inner.data
        property string title
        radius: Theme.radius.lg
        color: Theme.surface
        border.width: 1
        border.color: Theme.border
        implicitHeight: inner.implicitHeight + header.implicitHeight + 3 * Theme.spacing.lg
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        SectionTitle {
            id: header
            x: Theme.spacing.lg; y: Theme.spacing.lg
            text: card.title
        }
        Column {
            id: inner
            x: Theme.spacing.lg
            y: header.y + header.height + Theme.spacing.lg
            width: parent.width - 2 * Theme.spacing.lg
            spacing: Theme.spacing.md
        }
    }

    Column {
        id: heading
        x: Theme.spacing.xl; y: Theme.spacing.xl
        spacing: Theme.spacing.xs
        MvText {
            text: "Components"
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.xxl
            font.weight: Font.DemiBold
        }
        MvText {
            text: "The building blocks every Mirvane view is made of."
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.md
        }
    }

    GridLayout {
        id: grid
        anchors { top: heading.bottom; left: parent.left; right: parent.right; margins: Theme.spacing.xl }
        columns: 3
        columnSpacing: Theme.spacing.lg
        rowSpacing: Theme.spacing.lg

        Card {
            title: "Buttons"
            Layout.columnSpan: 2
            Row {
                spacing: Theme.spacing.sm
                MvButton { text: "Create server"; iconName: "plus" }
                MvButton { text: "Cancel"; variant: "secondary" }
                MvButton { text: "Skip"; variant: "ghost" }
                MvButton { text: "Delete"; variant: "danger" }
                MvButton { text: "Sign in"; busy: true; busyText: "Signing in…" }
                MvButton { text: "Disabled"; enabled: false }
            }
            Row {
                spacing: Theme.spacing.xs
                MvIconButton { iconName: "search"; label: "Search" }
                MvIconButton { iconName: "bell"; label: "Notifications" }
                MvIconButton { iconName: "mic"; label: "Mute"; checkable: true; checked: true }
                MvIconButton { iconName: "settings"; label: "Settings" }
                MvIconButton { iconName: "more"; label: "More" }
                MvIconButton { iconName: "close"; label: "Close"; destructive: true }
                Item { width: Theme.spacing.lg; height: 1 }
                MvButton { text: "Small"; size: "sm"; variant: "secondary"; anchors.verticalCenter: parent.verticalCenter }
            }
        }

        Card {
            title: "People"
            Row {
                spacing: Theme.spacing.md
                MvAvatar { name: "ada"; userId: "u1"; size: 44; presence: "online"; presenceLabel: "Online" }
                MvAvatar { name: "Benedikt"; userId: "u2"; size: 44; presence: "idle"; presenceLabel: "Away" }
                MvAvatar { name: "çağrı"; userId: "u3"; size: 44; presence: "dnd"; presenceLabel: "Do not disturb" }
                MvAvatar { name: "Zoë"; userId: "u4"; size: 44; presence: "offline"; presenceLabel: "Offline" }
                MvAvatar { name: ""; userId: "u5"; size: 44 }
            }
            Row {
                spacing: Theme.spacing.lg
                Repeater {
                    model: [["online", "Online"], ["idle", "Away"], ["dnd", "Do not disturb"], ["offline", "Offline"]]
                    Row {
                        id: presenceRow
                        required property var modelData
                        spacing: Theme.spacing.xs + 2
                        MvPresenceDot { status: presenceRow.modelData[0]; label: presenceRow.modelData[1]; anchors.verticalCenter: parent.verticalCenter }
                        MvText {
                            text: presenceRow.modelData[1]
                            color: Theme.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSize.sm
                        }
                    }
                }
            }
        }

        Card {
            title: "Text fields"
            MvTextField { width: parent.width; label: "Email"; placeholder: "you@example.com"; hint: "We never share it." }
            MvTextField { width: parent.width; label: "Password"; text: "hunter22"; echoMode: TextInput.Password; errorText: "Password must be at least 8 characters." }
        }

        Card {
            title: "Badges & chips"
            Row {
                spacing: Theme.spacing.md
                MvBadge { count: 3 }
                MvBadge { count: 42 }
                MvBadge { count: 120 }
                MvBadge { count: 7; muted: true }
            }
            Repeater {
                model: [["general", 3, false], ["design-reviews", 240, false], ["random", 12, true]]
                Rectangle {
                    id: channelRow
                    required property var modelData
                    required property int index
                    width: parent.width
                    height: Theme.control.sm + 4
                    radius: Theme.radius.md
                    color: index === 0 ? Theme.hoverOverlay : "transparent"
                    MvIcon {
                        id: hash
                        x: Theme.spacing.sm
                        anchors.verticalCenter: parent.verticalCenter
                        name: "hash"
                        size: 16
                        color: Theme.textMuted
                    }
                    MvText {
                        anchors { left: hash.right; leftMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
                        text: channelRow.modelData[0]
                        color: channelRow.modelData[2] ? Theme.textSecondary : Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSize.md
                        font.weight: channelRow.modelData[2] ? Font.Normal : Font.DemiBold
                    }
                    MvBadge {
                        anchors { right: parent.right; rightMargin: Theme.spacing.sm; verticalCenter: parent.verticalCenter }
                        count: channelRow.modelData[1]
                        muted: channelRow.modelData[2]
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: Theme.spacing.sm
                MvChip { text: "All"; checkable: true; checked: true }
                MvChip { text: "Mentions"; checkable: true }
                MvChip { text: "design"; iconName: "hash"; removable: true; removeLabel: "Remove" }
            }
        }

        Card {
            title: "Progress & toasts"
            MvProgressBar { width: parent.width; value: 0.62; label: "Upload" }
            MvProgressBar { width: parent.width; indeterminate: true; label: "Loading" }
            MvToast { width: parent.width; text: "Status could not be updated."; kind: "error" }
            MvToast { width: parent.width; text: "Invite link copied."; kind: "success" }
        }

        Card {
            title: "Type & colour"
            Layout.columnSpan: 3
            Row {
                spacing: Theme.spacing.xl
                Repeater {
                    model: [["Display", Theme.fontSize.xxl, Font.DemiBold], ["Title", Theme.fontSize.xl, Font.DemiBold],
                            ["Heading", Theme.fontSize.lg, Font.DemiBold], ["Body", Theme.fontSize.md, Font.Normal],
                            ["Caption", Theme.fontSize.sm, Font.Normal], ["Label", Theme.fontSize.xs, Font.Bold]]
                    MvText {
                        required property var modelData
                        anchors.bottom: parent.bottom
                        text: modelData[0]
                        color: Theme.textPrimary
                        font.family: Theme.fontFamily
                        font.pixelSize: modelData[1]
                        font.weight: modelData[2]
                    }
                }
            }
            Row {
                spacing: Theme.spacing.sm
                Repeater {
                    model: [Theme.background, Theme.surface, Theme.surfaceRaised, Theme.surfaceOverlay, Theme.borderStrong,
                            Theme.textMuted, Theme.textSecondary, Theme.textPrimary, Theme.accent, Theme.accentStrong,
                            Theme.success, Theme.warning, Theme.danger]
                    Rectangle {
                        required property color modelData
                        width: 56; height: 32
                        radius: Theme.radius.md
                        color: modelData
                        border.width: 1
                        border.color: Theme.border
                    }
                }
            }
        }
    }

    MvMenu {
        id: menu
        objectName: "galleryMenu"
        x: gallery.width - 260; y: 96
        title: "Status"
        MvMenuItem { text: "Online"; dotColor: Theme.presenceColor("online"); checkable: true; checked: true }
        MvMenuItem { text: "Away"; dotColor: Theme.presenceColor("idle"); checkable: true }
        MvMenuItem { text: "Do not disturb"; dotColor: Theme.presenceColor("dnd"); checkable: true }
        MvMenuItem { text: "Copy user ID"; iconName: "user" }
        MvMenuItem { text: "Sign out"; destructive: true }
    }

    MvDialog {
        id: dialog
        objectName: "galleryDialog"
        title: "Leave “Design Guild”?"
        message: "You won't be able to rejoin unless you are invited again."
        actions: [
            MvButton { text: "Cancel"; variant: "secondary"; onClicked: dialog.close() },
            MvButton { text: "Leave server"; variant: "danger"; onClicked: dialog.close() }
        ]
    }

}
