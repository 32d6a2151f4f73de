import QtQuick
import Mirvane.Views

// The toast store's notices, oldest on top. The store removes each after its lifetime
// (4000 ms); a click on a card removes it at once. Hidden when there are none. Rows come
// from the store's model, so a new toast leaves the cards already shown as they are.
Column {
    id: stack

    visible: Toasts.model.count > 0
    spacing: Theme.spacing.sm
    width: Theme.toastWidth

    Repeater {
        objectName: "toastRepeater"
        model: Toasts.model
        delegate: MvToast {
            required property var record
            required property string recordId
            objectName: "toast_" + record.type
            width: Theme.toastWidth
            text: record.message
            kind: record.type
            glyph: record.glyph
            onDismissRequested: Toasts.remove(recordId)

            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: Theme.motion.normal } }
        }
    }
}
