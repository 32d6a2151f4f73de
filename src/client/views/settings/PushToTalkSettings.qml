import QtQuick

// The push-to-talk shortcut block of the audio tab (filled by push-to-talk).
Item {
    implicitHeight: 0
}
