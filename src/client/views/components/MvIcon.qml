import QtQuick
import QtQuick.Shapes
import Mirvane.Views

// A line icon from the built-in set, drawn in any colour. Paths use a 24×24 grid.
Item {
    id: icon

    property string name
    property color color: Theme.textSecondary
    property real size: 18
    property real strokeWidth: 1.8

    readonly property var paths: ({
        "close": "M6 6 L18 18 M18 6 L6 18",
        "plus": "M12 5 L12 19 M5 12 L19 12",
        "check": "M5 12.5 L10 17.5 L19 7",
        "more": "M5 12 L5.01 12 M12 12 L12.01 12 M19 12 L19.01 12",
        "search": "M10.5 4 A6.5 6.5 0 1 1 10.49 4 M15.5 15.5 L20 20",
        "settings": "M12 8.5 A3.5 3.5 0 1 1 11.99 8.5 M12 2.5 L12 5 M12 19 L12 21.5 M2.5 12 L5 12 M19 12 L21.5 12 M5.3 5.3 L7.1 7.1 M16.9 16.9 L18.7 18.7 M5.3 18.7 L7.1 16.9 M16.9 7.1 L18.7 5.3",
        "bell": "M6 16 L6 11 A6 6 0 0 1 18 11 L18 16 L19.5 17.5 L4.5 17.5 Z M10 20.5 L14 20.5",
        "chevronDown": "M6 9.5 L12 15.5 L18 9.5",
        "chevronRight": "M9.5 6 L15.5 12 L9.5 18",
        "hash": "M9 4 L7 20 M17 4 L15 20 M4.5 9 L20 9 M4 15 L19.5 15",
        "user": "M12 4 A4 4 0 1 1 11.99 4 M4.5 20.5 A7.5 6 0 0 1 19.5 20.5",
        "mic": "M12 3.5 A3 3 0 0 1 15 6.5 L15 11.5 A3 3 0 0 1 9 11.5 L9 6.5 A3 3 0 0 1 12 3.5 Z M5.5 11 A6.5 6.5 0 0 0 18.5 11 M12 17.5 L12 21",
        "info": "M12 3 A9 9 0 1 1 11.99 3 M12 11 L12 16.5 M12 7.5 L12.01 7.5",
        "bellDot": "M6 16 L6 11 A6 6 0 0 1 14.2 5.4 M18 11 L18 16 L19.5 17.5 L4.5 17.5 L6 16 M10 20.5 L14 20.5 M19 4.5 A2 2 0 1 1 18.99 4.5",
        "smile": "M12 3 A9 9 0 1 1 11.99 3 M8.5 14 A4 4 0 0 0 15.5 14 M9 9.5 L9.01 9.5 M15 9.5 L15.01 9.5",
        "home": "M4 11 L12 4 L20 11 M6 9.5 L6 20 L18 20 L18 9.5 M10 20 L10 14.5 L14 14.5 L14 20",
        "wifiOff": "M3 3 L21 21 M8.5 16.5 A5 5 0 0 1 15.5 16.5 M5 12.5 A10 10 0 0 1 10 10 M14.5 10.2 A10 10 0 0 1 19 12.5 M2 8.8 A15 15 0 0 1 6.5 6.2 M11 5.5 A15 15 0 0 1 22 8.8 M12 20 L12.01 20",
        "sync": "M4.5 12 A7.5 7.5 0 0 1 18 7.5 M18 3.5 L18 7.5 L14 7.5 M19.5 12 A7.5 7.5 0 0 1 6 16.5 M6 20.5 L6 16.5 L10 16.5",
        "document": "M6 3 L14 3 L19 8 L19 21 L6 21 Z M14 3 L14 8 L19 8 M9 12.5 L16 12.5 M9 16.5 L16 16.5",
        "alert": "M12 3.5 L21.5 19.5 L2.5 19.5 Z M12 10 L12 14 M12 16.8 L12.01 16.8",
        "reply": "M10 5 L4 11 L10 17 M4 11 L14 11 A6 6 0 0 1 20 17 L20 19",
        "pin": "M9 3.5 L15 3.5 M10 3.5 L10 9 L6.5 13.5 L17.5 13.5 L14 9 L14 3.5 M12 13.5 L12 20.5",
        "edit": "M4 20 L8 19 L19 8 A2.1 2.1 0 0 0 16 5 L5 16 Z M14 7 L17 10",
        "trash": "M4.5 6.5 L19.5 6.5 M9.5 6.5 L9.5 4 L14.5 4 L14.5 6.5 M6.5 6.5 L7.5 20 L16.5 20 L17.5 6.5 M10.5 10.5 L10.5 16 M13.5 10.5 L13.5 16",
        "flag": "M5.5 21 L5.5 4 M5.5 4 L18.5 4 L15.5 8.5 L18.5 13 L5.5 13",
        "download": "M12 4 L12 15 M7 10.5 L12 15.5 L17 10.5 M5 19.5 L19 19.5",
        "link": "M10 14 A4 4 0 0 0 15.7 14 L18.5 11.2 A4 4 0 0 0 12.8 5.5 L11.5 6.8 M14 10 A4 4 0 0 0 8.3 10 L5.5 12.8 A4 4 0 0 0 11.2 18.5 L12.5 17.2",
        "micOff": "M12 3.5 A3 3 0 0 1 15 6.5 L15 11.5 A3 3 0 0 1 9 11.5 L9 6.5 A3 3 0 0 1 12 3.5 Z M5.5 11 A6.5 6.5 0 0 0 18.5 11 M12 17.5 L12 21 M4 4 L20 20",
        "headphones": "M4 15 L4 12 A8 8 0 0 1 20 12 L20 15 M4 14 L7 14 L7 20 L4 20 Z M20 14 L17 14 L17 20 L20 20 Z",
        "headphonesOff": "M4 15 L4 12 A8 8 0 0 1 20 12 L20 15 M4 14 L7 14 L7 20 L4 20 Z M20 14 L17 14 L17 20 L20 20 Z M4 4 L20 20",
        "phoneOff": "M3.5 13.5 A12 8 0 0 1 20.5 13.5 L20.5 16 L16 16 L15.5 13 A9 6 0 0 0 8.5 13 L8 16 L3.5 16 Z",
        "logout": "M10 4.5 L5 4.5 L5 19.5 L10 19.5 M14 8 L18 12 L14 16 M18 12 L9.5 12",
        "speakerOff": "M4 9.5 L8 9.5 L13 5 L13 19 L8 14.5 L4 14.5 Z M16.5 9.5 L21 14 M21 9.5 L16.5 14",
        "screen": "M3.5 5 L20.5 5 L20.5 16 L3.5 16 Z M9 19.5 L15 19.5 M12 16 L12 19.5",
        "screenOff": "M3.5 5 L20.5 5 L20.5 16 L3.5 16 Z M9 19.5 L15 19.5 M12 16 L12 19.5 M9 8 L15 13 M15 8 L9 13"
    })

    implicitWidth: size
    // Multisampled so strokes stay smooth at small sizes.
    layer.enabled: true
    layer.samples: 4
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: icon.size / 24
        ShapePath {
            strokeColor: icon.color
            strokeWidth: icon.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] || "" }
        }
    }
}
