pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views
import "components/Press.js" as Press

// The signed-in user's card in the bottom rail: avatar with the shown presence, name and
// username, the hub and voice connection badges, the presence button and its menu, the
// voice buttons while in a session, and sign-out. Voice state comes from Voice and
// VoiceSession; the panel keeps only whether its menu is open.
Rectangle {
    id: panel

    readonly property var user: Auth.user
    readonly property string name: user ? (user.displayName || user.username || "") : ""
    readonly property string username: user ? (user.username || "") : ""
    // Offline while the hub is down.
    readonly property string presence: UserPanelState.shownPresence
    readonly property string presenceLabel: I18n.tr.t(Theme.presenceLabelKey(presence))
    readonly property bool inVoice: VoiceSession.inSession
    readonly property string presenceText: inVoice ? VoiceSession.placeLabel
                                           : UserPanelState.presenceSaving ? texts.saving : presenceLabel

    // The panel's fixed Turkish texts: the same in both languages.
    QtObject {
        id: texts
        readonly property string saving: "Kaydediliyor..."
        readonly property string micOn: "Mikrofonu aç"
        readonly property string micOff: "Mikrofonu kapat"
        readonly property string soundOn: "Sesi aç"
        readonly property string soundOff: "Sesi kapat"
        readonly property string leave: "Ses kanalından ayrıl"
        readonly property string signOut: "Çıkış yap"
        readonly property string profile: "Profil"
        readonly property string settings: "Ayarlar"
        readonly property string online: "Çevrim içi"
        readonly property string idle: "Dışarıda"
        readonly property string dnd: "Meşgul"
        readonly property string offline: "Çevrim dışı"
    }

    // One presence of the menu, marked while it is the stored preference.
    component PresenceItem: MvMenuItem {
        id: presenceItem
        required property string value
        objectName: "presence-" + value
        checkable: true
        checked: PresencePreference.preference === value
        dotColor: Theme.presenceColor(value)
        // The menu closes on its own; the mark follows the store, not the click.
        onTriggered: {
            checked = Qt.binding(() => PresencePreference.preference === presenceItem.value)
            UserPanelState.choosePresence(value)
        }
    }

    implicitWidth: row.implicitWidth + 2 * Theme.spacing.sm
    implicitHeight: 48
    radius: Theme.radius.lg
    color: Theme.surface
    border.width: 1
    border.color: panel.inVoice ? Theme.accentBorder : Theme.border
    Accessible.role: Accessible.Pane
    Accessible.name: name

    Row {
        id: row
        objectName: "panelRow"
        x: Theme.spacing.sm
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing.sm

        // The avatar opens one's own profile.
        AbstractButton {
            id: avatarButton
            objectName: "userAvatarButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            padding: 0
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: panel.name
            Accessible.onPressAction: Press.click(avatarButton)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: if (panel.user && panel.user.id) UserProfile.openProfile(panel.user.id, "")
            contentItem: MvAvatar {
                objectName: "userAvatar"
                size: 32
                name: panel.name
                userId: panel.user ? (panel.user.id || "") : ""
                source: panel.user && panel.user.avatarUrl ? panel.user.avatarUrl : ""
                presence: panel.presence
                presenceLabel: panel.presenceLabel
            }
            background: MvFocusRing { visible: avatarButton.visualFocus; radiusOf: 16 }
        }
        // The name opens the settings at the profile tab.
        AbstractButton {
            id: nameButton
            objectName: "userNameButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: nameColumn.width
            implicitHeight: nameColumn.implicitHeight
            padding: 0
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: texts.profile
            Accessible.onPressAction: Press.click(nameButton)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: ControlCentre.openAt("profile")
            background: MvFocusRing { visible: nameButton.visualFocus; radiusOf: Theme.radius.sm }
            contentItem: Column {
                id: nameColumn
                width: Math.min(implicitWidth, 132)
                MvText {
                    objectName: "userName"
                    width: Math.min(implicitWidth, 132)
                    text: panel.name
                    color: Theme.textPrimary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm + 1
                    font.weight: Font.DemiBold
                }
                MvText {
                    objectName: "userHandle"
                    width: Math.min(implicitWidth, 132)
                    text: "@" + panel.username
                    color: Theme.textMuted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.xs + 1
                }
            }
        }

        Rectangle { width: 1; height: 28; color: Theme.border; anchors.verticalCenter: parent.verticalCenter }

        ConnectionBadge {
            objectName: "hubBadge"
            anchors.verticalCenter: parent.verticalCenter
            badge: UserPanelState.hubBadge
        }
        ConnectionBadge {
            objectName: "voiceBadge"
            anchors.verticalCenter: parent.verticalCenter
            badge: VoiceSession.voiceBadge
        }

        AbstractButton {
            id: presenceButton
            objectName: "presenceButton"
            anchors.verticalCenter: parent.verticalCenter
            readonly property color ink: Theme.presenceColor(panel.presence)
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            implicitHeight: Theme.control.sm
            implicitWidth: Math.min(presenceRow.implicitWidth, 190) + leftPadding + rightPadding
            leftPadding: Theme.spacing.sm
            rightPadding: Theme.spacing.sm
            Accessible.role: Accessible.Button
            Accessible.name: panel.presenceText
            Accessible.onPressAction: clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: presenceMenu.opened ? presenceMenu.close() : presenceMenu.open()

            MvToolTip {
                visible: presenceButton.hovered && !presenceMenu.opened
                text: panel.presenceText
            }
            contentItem: Row {
                id: presenceRow
                spacing: Theme.spacing.xs + 2
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: presenceButton.ink
                }
                MvText {
                    objectName: "presenceText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 190 - 8 - 14 - 2 * presenceRow.spacing)
                    text: panel.presenceText
                    color: presenceButton.ink
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSize.sm
                    font.weight: Font.Medium
                }
                MvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevronDown"
                    size: 14
                    color: presenceButton.ink
                }
            }
            background: Rectangle {
                radius: height / 2
                color: presenceButton.down ? Theme.pressOverlay
                     : presenceButton.hovered || presenceMenu.opened ? Theme.hoverOverlay : Theme.surfaceRaised
                border.width: 1
                border.color: Theme.border
                MvFocusRing { visible: presenceButton.visualFocus; radiusOf: parent.radius }
            }

            MvMenu {
                id: presenceMenu
                objectName: "presenceMenu"
                y: -implicitHeight - Theme.spacing.xs
                // A press on the button itself is left to the button, which closes it.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                PresenceItem { value: "online"; text: texts.online }
                PresenceItem { value: "idle"; text: texts.idle }
                PresenceItem { value: "dnd"; text: texts.dnd }
                PresenceItem { value: "offline"; text: texts.offline }
            }
        }

        Row {
            objectName: "voiceButtons"
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.inVoice
            spacing: Theme.spacing.xxs
            MvIconButton {
                objectName: "muteButton"
                iconName: Voice.isMuted ? "micOff" : "mic"
                label: Voice.isMuted ? texts.micOn : texts.micOff
                checked: Voice.isMuted
                onClicked: VoiceSession.toggleMute()
            }
            MvIconButton {
                objectName: "deafenButton"
                iconName: Voice.isDeafened ? "headphonesOff" : "headphones"
                label: Voice.isDeafened ? texts.soundOn : texts.soundOff
                checked: Voice.isDeafened
                onClicked: VoiceSession.toggleDeafen()
            }
            MvIconButton {
                objectName: "leaveVoiceButton"
                iconName: "phoneOff"
                label: texts.leave
                destructive: true
                onClicked: VoiceSession.leave()
            }
        }

        MvIconButton {
            objectName: "profileSettingsButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "user"
            label: texts.profile
            onClicked: ControlCentre.openAt("profile")
        }
        ScreenShareButtons {
            objectName: "screenShareButtons"
            anchors.verticalCenter: parent.verticalCenter
        }
        MvIconButton {
            objectName: "settingsButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "settings"
            label: texts.settings
            onClicked: ControlCentre.openAt("audio")
        }
        MvIconButton {
            objectName: "signOutButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "logout"
            label: texts.signOut
            destructive: true
            onClicked: Auth.requestLogout()
        }
    }
}
