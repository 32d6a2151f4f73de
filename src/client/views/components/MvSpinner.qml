import QtQuick
import QtQuick.Shapes
import Mirvane.Views

// A small indeterminate spinner: a rotating three-quarter arc.
Item {
    id: spinner

    property real size: 16
    property color color: Theme.textPrimary
    property bool running: visible

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation
    Accessible.ignored: true
    layer.enabled: true
    layer.samples: 4

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: Math.max(1.5, spinner.size / 8)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: spinner.size / 2 - 1.5
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimation on rotation {
            running: spinner.running
            from: 0; to: 360
            duration: 800
            loops: Animation.Infinite
        }
    }
}
