import QtQuick
import QtQuick.Controls.Basic
import Mirvane.Views

// The open server's header: its background image when it has one, its icon or initials,
// and its name. A click toggles the server menu; a right-click opens it.
AbstractButton {
    id: header

    property var server: null
    property bool menuOpen: false

    signal menuToggled()
    signal menuOpened()

    readonly property string serverName: server ? (server.name || "") : ""
    readonly property string iconUrl: server && server.iconUrl ? server.iconUrl : ""
    readonly property string backgroundUrl: server && server.backgroundUrl ? server.backgroundUrl : ""

    objectName: "serverHeader"
    implicitHeight: backgroundUrl !== "" ? 96 : 64
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: serverName
    Accessible.description: I18n.tr.t("channelSidebar.serverMenuAria")
    Accessible.onPressAction: menuToggled()
    Keys.onReturnPressed: menuToggled()
    Keys.onEnterPressed: menuToggled()
    onClicked: menuToggled()

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: header.menuOpened()
    }

    background: Rectangle {
        radius: Theme.radius.lg
        color: Theme.surfaceRaised
        clip: true
        Image {
            anchors.fill: parent
            visible: header.backgroundUrl !== "" && status === Image.Ready
            source: header.backgroundUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            Accessible.name: I18n.tr.t("channelSidebar.backgroundAlt")
            Accessible.role: Accessible.Graphic
        }
        Rectangle {
            // Keeps the name readable over the image.
            anchors.fill: parent
            visible: header.backgroundUrl !== ""
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.backdrop }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: header.hovered || header.menuOpen ? Theme.hoverOverlay : "transparent"
            border.width: 1
            border.color: Theme.border
        }
        MvFocusRing { visible: header.visualFocus; radiusOf: parent.radius }
    }

    contentItem: Item {
        Rectangle {
            id: icon
            anchors { left: parent.left; bottom: parent.bottom; leftMargin: Theme.spacing.xs; bottomMargin: Theme.spacing.xs }
            width: 36; height: 36
            radius: Theme.radius.md
            color: Theme.avatarColor(header.server ? header.server.id : "")
            clip: true
            MvText {
                anchors.centerIn: parent
                visible: !iconImage.visible
                text: ViewRecords.serverInitials(header.serverName)
                color: Theme.textOnAccent
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.md
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            Image {
                id: iconImage
                anchors.fill: parent
                visible: header.iconUrl !== "" && status === Image.Ready
                source: header.iconUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                Accessible.ignored: true
            }
        }
        MvText {
            objectName: "serverHeaderName"
            anchors { left: icon.right; leftMargin: Theme.spacing.sm; right: chevron.left; rightMargin: Theme.spacing.xs
                      verticalCenter: icon.verticalCenter }
            text: header.serverName
            elide: Text.ElideRight
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.lg
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        MvIcon {
            id: chevron
            anchors { right: parent.right; rightMargin: Theme.spacing.xs; verticalCenter: icon.verticalCenter }
            name: "chevronDown"
            size: 16
            color: header.hovered ? Theme.textPrimary : Theme.textSecondary
            rotation: header.menuOpen ? 180 : 0
        }
    }
    padding: Theme.spacing.sm
}
