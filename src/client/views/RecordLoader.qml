import QtQuick
import Mirvane.Views

// A loader that hands its record to what it loads: parts of a row made only when shown
// read it through their parent.
Loader {
    property var record: ({})
}
