pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Mirvane.Views

// The member popout beside the row or author it came from: banner in the colour of the
// member's highest role, avatar (opens the full profile), name, username, presence and
// joined time, role chips (four until expanded) and the private note. A press outside,
// Escape or a resize save the note and close it.
Popup {
    id: popout

    readonly property size windowSize: parent ? Qt.size(parent.width, parent.height) : Qt.size(0, 0)
    // Measured after rendering; 340 × 440 until then.
    readonly property size measured: opened && implicitHeight > 0 ? Qt.size(width, implicitHeight) : Qt.size(340, 440)
    readonly property point at: MemberPopout.open ? MemberPopout.placement(measured, windowSize) : Qt.point(0, 0)

    objectName: "memberPopout"
    parent: T.Overlay.overlay
    x: at.x
    y: at.y
    width: 340
    padding: 0
    focus: true
    modal: false
    // Not dimmed: the "dim" layer is only the press catcher below, drawing nothing.
    dim: true
    // Closing goes through the popout so the note is saved first.
    closePolicy: Popup.NoAutoClose
    visible: MemberPopout.open
    onWindowSizeChanged: if (MemberPopout.open) MemberPopout.closePopout()
    onClosed: if (MemberPopout.open) MemberPopout.closePopout()

    // A press anywhere outside saves the note and closes; the press goes on to what is
    // below, so a click on another member opens that member's popout.
    T.Overlay.modeless: MouseArea {
        acceptedButtons: Qt.AllButtons
        onPressed: (mouse) => {
            mouse.accepted = false
            MemberPopout.closePopout()
        }
    }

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

    contentItem: FocusScope {
        // The column starts 32 px up into the banner.
        implicitHeight: banner.height + 1 - 32 + column.implicitHeight + Theme.spacing.lg
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: MemberPopout.label
        Keys.onEscapePressed: MemberPopout.closePopout()

        Rectangle {
            id: banner
            objectName: "popoutBanner"
            readonly property color tint: MemberPopout.bannerColor
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 1 }
            height: 72
            radius: Theme.radius.lg
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: banner.tint }
                GradientStop { position: 0.55; color: Theme.popoutBannerMiddle }
                GradientStop { position: 1.0; color: Theme.popoutBannerEnd }
            }
        }

        ColumnLayout {
            id: column
            anchors { left: parent.left; right: parent.right; top: banner.bottom
                      leftMargin: Theme.spacing.lg; rightMargin: Theme.spacing.lg; topMargin: -32 }
            spacing: Theme.spacing.sm

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.sm
                AbstractButton {
                    id: avatarButton
                    objectName: "popoutAvatar"
                    implicitWidth: 68
                    implicitHeight: 68
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: I18n.tr.t("members.popout.fullProfile")
                    Accessible.onPressAction: MemberPopout.openFullProfile()
                    Keys.onReturnPressed: MemberPopout.openFullProfile()
                    Keys.onEnterPressed: MemberPopout.openFullProfile()
                    onClicked: MemberPopout.openFullProfile()
                    contentItem: MvAvatar {
                        size: 64
                        ringColor: Theme.surfaceRaised
                        source: MemberPopout.avatarUrl
                        name: MemberPopout.label
                        userId: MemberPopout.userId
                        presence: MemberPopout.presence
                        presenceLabel: I18n.tr.t(Theme.presenceLabelKey(MemberPopout.presence))
                    }
                    background: Rectangle {
                        radius: width / 2
                        color: Theme.surfaceRaised
                        MvFocusRing { visible: avatarButton.visualFocus; radiusOf: parent.radius }
                    }
                }
                Item { Layout.fillWidth: true }
                MvButton {
                    objectName: "popoutFullProfile"
                    Layout.alignment: Qt.AlignBottom
                    size: "sm"
                    variant: "secondary"
                    text: I18n.tr.t("members.popout.fullProfile")
                    onClicked: MemberPopout.openFullProfile()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.sm
                MvText {
                    objectName: "popoutName"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: MemberPopout.label
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font.pixelSize: Theme.fontSize.lg
                    font.weight: Font.DemiBold
                }
                SidebarBadge {
                    visible: MemberPopout.isBot
                    text: I18n.tr.t("common.botBadge")
                }
                Item { Layout.fillWidth: true }
            }
            MvText {
                Layout.fillWidth: true
                visible: MemberPopout.username !== ""
                text: "@" + MemberPopout.username
                elide: Text.ElideRight
                color: Theme.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                MvPresenceDot {
                    status: MemberPopout.presence
                    Layout.alignment: Qt.AlignVCenter
                }
                MvText {
                    objectName: "popoutPresence"
                    text: I18n.tr.t(Theme.presenceLabelKey(MemberPopout.presence))
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize.sm
                }
                MvText {
                    visible: MemberPopout.joinedText !== ""
                    Layout.fillWidth: true
                    text: "· " + I18n.tr.t("members.popout.inServer") + " · " + MemberPopout.joinedText
                    elide: Text.ElideRight
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.sm
                }
            }

            Rectangle { Layout.fillWidth: true; Layout.topMargin: Theme.spacing.xs; height: 1; color: Theme.border }

            SectionKicker { text: I18n.tr.t("members.popout.roles") }
            Flow {
                objectName: "popoutRoles"
                Layout.fillWidth: true
                spacing: Theme.spacing.xs
                Repeater {
                    model: MemberPopout.roles
                    RoleChip {
                        required property var modelData
                        name: modelData.name
                        roleColor: modelData.color
                    }
                }
                MvChip {
                    objectName: "popoutMoreRoles"
                    visible: MemberPopout.moreRoles > 0
                    text: I18n.tr.t("members.popout.moreRoles", { count: MemberPopout.moreRoles })
                    onClicked: MemberPopout.expandRoles()
                }
                MvText {
                    visible: MemberPopout.roles.length === 0
                    text: I18n.tr.t("members.popout.rolesEmpty")
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontSize.sm
                }
            }

            SectionKicker { text: I18n.tr.t("members.popout.note") }
            MvText {
                Layout.fillWidth: true
                text: I18n.tr.t("members.popout.noteVisibleOnlyToYou")
                wrapMode: Text.Wrap
                color: Theme.textMuted
                font.pixelSize: Theme.fontSize.xs
            }
            PrivateNoteField {
                Layout.fillWidth: true
                boxHeight: 72
                fieldName: "popoutNote"
                text: MemberPopout.note.text
                loading: MemberPopout.note.loading
                saving: MemberPopout.note.saving
                limit: MemberPopout.note.limit
                label: I18n.tr.t("members.popout.note")
                loadingText: I18n.tr.t("members.popout.noteLoading")
                placeholder: I18n.tr.t("members.popout.notePlaceholder")
                savingText: I18n.tr.t("members.popout.noteSaving")
                onEdited: (text) => MemberPopout.note.text = text
                onFocusLeft: MemberPopout.saveNote()
            }
        }
    }
}
