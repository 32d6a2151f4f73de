pragma Singleton
import QtQuick

// Design tokens shared by every view.
QtObject {
    // Surfaces, darkest first.
    readonly property color background: "#0e1014"
    readonly property color titleBar: "#0a0c0f"
    readonly property color surface: "#15181e"
    readonly property color surfaceRaised: "#1c2028"
    readonly property color border: "#242933"
    readonly property color windowBorder: "#2e3440"

    readonly property color textPrimary: "#eef1f6"
    readonly property color textSecondary: "#a1a9b8"
    readonly property color textMuted: "#6c7485"

    readonly property color accent: "#7b8cff"
    readonly property color accentStrong: "#a35cf6"
    readonly property color danger: "#e5484d"
    readonly property color hoverOverlay: Qt.rgba(1, 1, 1, 0.07)
    readonly property color pressOverlay: Qt.rgba(1, 1, 1, 0.12)

    readonly property string fontFamily: Qt.fontFamilies().indexOf("Inter") >= 0 ? "Inter" : Qt.application.font.family

    readonly property QtObject fontSize: QtObject {
        readonly property int xs: 11
        readonly property int sm: 12
        readonly property int md: 14
        readonly property int lg: 16
        readonly property int xl: 20
        readonly property int display: 40
    }

    readonly property QtObject spacing: QtObject {
        readonly property int xxs: 2
        readonly property int xs: 4
        readonly property int sm: 8
        readonly property int md: 12
        readonly property int lg: 16
        readonly property int xl: 24
        readonly property int xxl: 40
    }

    readonly property QtObject radius: QtObject {
        readonly property int sm: 4
        readonly property int md: 8
        readonly property int lg: 12
        readonly property int xl: 20
        readonly property int pill: 999
    }

    readonly property int titleBarHeight: 36
    readonly property int resizeBorder: 6
}
