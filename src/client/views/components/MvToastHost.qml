import QtQuick
import Mirvane.Views

// Shows toasts stacked at the bottom centre of its parent; each hides after its timeout.
// show(text, kind) is all callers need.
Item {
    id: host

    property int timeout: 4500
    property int maximum: 4
    property string closeLabel
    readonly property alias count: toasts.count

    function show(text, kind) {
        if (toasts.count >= maximum)
            toasts.remove(0)
        toasts.append({ "message": String(text), "kind": kind || "info" })
    }
    function clear() { toasts.clear() }

    anchors.fill: parent

    ListModel { id: toasts }

    Column {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.spacing.xl }
        spacing: Theme.spacing.sm

        Repeater {
            model: toasts
            delegate: Item {
                id: slot
                required property int index
                required property string message
                required property string kind
                anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                width: toast.width
                height: toast.height

                MvShadow { target: toast; level: Theme.elevation.level2; radius: toast.radius }
                MvToast {
                    id: toast
                    objectName: "toast"
                    text: slot.message
                    kind: slot.kind
                    closeLabel: host.closeLabel
                    onCloseRequested: toasts.remove(slot.index)
                    opacity: 0
                    Component.onCompleted: opacity = 1
                    Behavior on opacity { NumberAnimation { duration: Theme.motion.normal } }
                }
                Timer {
                    running: true
                    interval: host.timeout
                    onTriggered: toasts.remove(slot.index)
                }
            }
        }
    }
}
