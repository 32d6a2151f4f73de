import QtQuick

// The updates section of the app tab (filled by the updater).
Item {
    implicitHeight: 0
}
