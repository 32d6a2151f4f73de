import QtQuick
import QtQuick.Shapes
import Mirvane.Views

// The application shell: the title bar on top and the main stage below it. The stage shows
// the start-up update screen while its phase is not idle, else the sign-in view or, once
// signed in, the workspace page. Around it: the connection banner (signed in only), the
// toast stack and the input guards.
Rectangle {
    id: root

    // Window operations from the desktop host; null when the UI runs without it.
    property QtObject windowControls: null

    // The stored session has been read, so signed in or out is known.
    readonly property bool sessionKnown: ClientLayer.sessionReady
    readonly property bool signedIn: Auth.isAuthenticated
    // Anything but "idle" puts the start-up update screen on the stage.
    readonly property bool updating: StartupUpdate.phase !== "idle"
    // What the stage shows: "update", "signIn", "workspace" or "" while the session is read.
    readonly property string stageView: updating ? "update"
                                        : !sessionKnown ? ""
                                        : signedIn ? "workspace" : "signIn"

    anchors.fill: parent
    color: Theme.background

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        z: 1 // tooltips of its buttons open over the stage
        anchors { top: parent.top; left: parent.left; right: parent.right }
        controls: root.windowControls
    }

    Item {
        id: stage
        objectName: "stage"
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true

        // The violet glow behind the sign-in and update screens, drawn as a gradient rather
        // than decoded from an image: no decoder thread or raster at start-up.
        Shape {
            id: glow
            readonly property real size: Math.max(parent.width, parent.height) * 1.1
            anchors.centerIn: parent
            width: size
            height: size
            visible: root.stageView !== "workspace"
            ShapePath {
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: glow.size / 2
                    centerY: glow.size / 2
                    centerRadius: glow.size / 2
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0; color: Theme.glowCentre }
                    GradientStop { position: 0.45; color: Theme.glowMiddle }
                    GradientStop { position: 1; color: "transparent" }
                }
                startX: 0
                startY: 0
                PathLine { x: glow.size; y: 0 }
                PathLine { x: glow.size; y: glow.size }
                PathLine { x: 0; y: glow.size }
                PathLine { x: 0; y: 0 }
            }
        }

        Loader {
            id: updateScreen
            objectName: "updateScreen"
            anchors.fill: parent
            active: root.stageView === "update"
            source: "StartupUpdateScreen.qml"
        }

        Loader {
            id: signInView
            objectName: "signInView"
            anchors.fill: parent
            active: root.stageView === "signIn"
            focus: active
            source: "SignInView.qml"
        }

        Loader {
            id: workspacePage
            objectName: "workspacePage"
            anchors.fill: parent
            active: root.stageView === "workspace"
            focus: active
            source: "WorkspaceView.qml"
        }

        ConnectionBanner {
            objectName: "connectionBanner"
            anchors { top: parent.top; topMargin: Theme.spacing.md; horizontalCenter: parent.horizontalCenter }
            z: 2
            shown: root.stageView === "workspace" && !root.updating
        }
    }

    // The link confirmation is built when the first link waits for it, not at start-up,
    // and kept from then on.
    Loader {
        id: externalLinkDialog
        active: LinkRequests.hasPendingLink
        sourceComponent: Item {
            ExternalLinkDialog { objectName: "externalLinkDialog" }
        }
        Connections {
            target: LinkRequests
            function onHasPendingLinkChanged() {
                if (LinkRequests.hasPendingLink)
                    externalLinkDialog.active = true
            }
        }
    }

    ToastStack {
        objectName: "toastStack"
        z: 3
        anchors { right: parent.right; bottom: parent.bottom; margins: Theme.spacing.xl }
        anchors.bottomMargin: Theme.spacing.xl + Theme.railHeight // clear of the workspace's bottom rail
    }

    InputGuards { objectName: "inputGuards" }

    // Without a frame from the platform, a hairline keeps the window apart from what is behind it.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.windowBorder
        visible: root.windowControls !== null && !titleBar.maximised
    }

    ResizeBorders {
        anchors.fill: parent
        controls: root.windowControls
        enabled: root.windowControls !== null && !titleBar.maximised
    }
}
