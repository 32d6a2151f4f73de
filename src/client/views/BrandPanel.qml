import QtQuick

// Product name and version, centred on the stage.
Rectangle {
    id: panel

    implicitWidth: 360
    implicitHeight: content.implicitHeight + 2 * Theme.spacing.xxl
    radius: Theme.radius.xl
    color: Qt.rgba(0.086, 0.098, 0.125, 0.86)
    border.width: 1
    border.color: Theme.border

    Column {
        id: content
        anchors.centerIn: parent
        spacing: Theme.spacing.lg

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "assets/icon.svg"
            sourceSize: Qt.size(72, 72)
            width: 72
            height: 72
        }

        Text {
            objectName: "productName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Mirvane"
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSize.display
            font.weight: Font.DemiBold
            font.letterSpacing: -0.5
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: version.implicitWidth + 2 * Theme.spacing.md
            implicitHeight: version.implicitHeight + Theme.spacing.xs * 2
            radius: Theme.radius.pill
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border

            Text {
                id: version
                objectName: "productVersion"
                anchors.centerIn: parent
                text: "v0.1.4"
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSize.sm
                font.weight: Font.Medium
            }
        }
    }
}
