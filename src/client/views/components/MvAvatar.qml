import QtQuick
import QtQuick.Shapes
import Mirvane.Views

// A round avatar: the image when a URL is given and loads, else the first letter of the name
// in upper case on a colour picked from the id. Optionally a presence dot in the corner.
Item {
    id: avatar

    property url source
    property string name
    property string userId
    property real size: 40
    // Empty for no dot; else a presence value and its translated label.
    property string presence
    property string presenceLabel
    // Colour around the presence dot: whatever the avatar sits on.
    property color ringColor: Theme.surface
    // Background behind the letter; a stable pick from the theme's palette unless given.
    property color fill: Theme.avatarColor(userId !== "" ? userId : name)

    readonly property bool showingImage: image.status === Image.Ready
    readonly property string initials: {
        const t = name.trim()
        if (t === "")
            return "?"
        // The first character as the reader sees it: keep surrogate pairs together.
        const first = String.fromCodePoint(t.codePointAt(0))
        return first.toLocaleUpperCase()
    }

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: presenceLabel !== "" ? name + ", " + presenceLabel : name

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: avatar.fill
        visible: !avatar.showingImage

        MvText {
            objectName: "initials"
            anchors.centerIn: parent
            text: avatar.initials
            color: Theme.textOnAccent
            font.family: Theme.fontFamily
            font.pixelSize: Math.round(avatar.size * 0.42)
            font.weight: Font.DemiBold
        }
    }

    Image {
        id: image
        objectName: "avatarImage"
        anchors.fill: parent
        source: avatar.source
        sourceSize.width: avatar.size * 2
        sourceSize.height: avatar.size * 2
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
        visible: avatar.showingImage
    }

    // Rounds the image by painting the corners in the colour behind the avatar
    // (no effects module needed).
    Shape {
        anchors.fill: parent
        visible: avatar.showingImage
        layer.enabled: visible
        layer.samples: 4
        ShapePath {
            fillColor: avatar.ringColor
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            startX: 0; startY: 0
            PathLine { x: avatar.width; y: 0 }
            PathLine { x: avatar.width; y: avatar.height }
            PathLine { x: 0; y: avatar.height }
            PathLine { x: 0; y: 0 }
            PathMove { x: avatar.width; y: avatar.height / 2 }
            PathArc { x: 0; y: avatar.height / 2; radiusX: avatar.width / 2; radiusY: avatar.height / 2 }
            PathArc { x: avatar.width; y: avatar.height / 2; radiusX: avatar.width / 2; radiusY: avatar.height / 2 }
        }
    }

    MvPresenceDot {
        visible: avatar.presence !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: -2
        size: Math.max(8, Math.round(avatar.size * 0.28))
        status: avatar.presence
        label: avatar.presenceLabel
        ringColor: avatar.ringColor
    }
}
