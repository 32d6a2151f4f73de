import QtQuick

// The application shell: the title bar on top and the main stage below it.
Rectangle {
    id: root

    // Window operations from the desktop host; null when the UI runs without it.
    property QtObject windowControls: null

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
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true

        Image {
            anchors.centerIn: parent
            width: Math.max(parent.width, parent.height) * 1.1
            height: width
            source: "assets/glow.svg"
            sourceSize: Qt.size(512, 512)
            smooth: true
            // Decoded off the UI thread so it does not delay the first frame; fades in.
            asynchronous: true
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }

        BrandPanel {
            anchors.centerIn: parent
        }
    }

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
