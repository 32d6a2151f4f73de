pragma Singleton
import QtQuick
import Mirvane.Views

// Design tokens shared by every view: colours, type scale, spacing, radii, elevation, motion.
QtObject {
    // Surfaces, darkest first.
    readonly property color background: "#0e1014"
    readonly property color titleBar: "#0a0c0f"
    readonly property color surface: "#15181e"
    readonly property color surfaceRaised: "#1c2028"
    readonly property color surfaceOverlay: "#232833"
    readonly property color border: "#242933"
    readonly property color borderStrong: "#343b49"
    readonly property color windowBorder: "#2e3440"

    readonly property color textPrimary: "#eef1f6"
    readonly property color textSecondary: "#a1a9b8"
    readonly property color textMuted: "#6c7485"
    readonly property color textDisabled: "#4e5564"
    readonly property color textOnAccent: "#ffffff"

    readonly property color accent: "#7b8cff"
    readonly property color accentHover: "#8e9dff"
    readonly property color accentPressed: "#6878ee"
    readonly property color accentStrong: "#a35cf6"
    readonly property color accentSubtle: Qt.rgba(0.482, 0.549, 1, 0.16)
    readonly property color danger: "#e5484d"
    readonly property color dangerHover: "#ec5d62"
    readonly property color dangerText: "#ff8b8e"
    readonly property color dangerSubtle: Qt.rgba(0.898, 0.282, 0.302, 0.16)
    readonly property color success: "#3dd68c"
    readonly property color successSubtle: Qt.rgba(0.239, 0.839, 0.549, 0.16)
    readonly property color warning: "#f6c760"

    readonly property color hoverOverlay: Qt.rgba(1, 1, 1, 0.07)
    readonly property color pressOverlay: Qt.rgba(1, 1, 1, 0.12)
    readonly property color focusRing: "#a8b3ff"
    readonly property color backdrop: Qt.rgba(0.02, 0.024, 0.035, 0.66)
    readonly property color backdropLight: Qt.rgba(0.02, 0.024, 0.035, 0.4)
    // The sign-in glow: violet fading out from the centre.
    readonly property color glowCentre: Qt.rgba(0.435, 0.388, 1, 0.30)
    readonly property color glowMiddle: Qt.rgba(0.435, 0.388, 1, 0.10)
    // Cards over the sign-in glow: the form, and the header's feature cards.
    readonly property color glassCard: Qt.rgba(0.082, 0.094, 0.118, 0.94)
    readonly property color glassCardSoft: Qt.rgba(0.086, 0.098, 0.125, 0.78)
    readonly property color accentBorder: Qt.rgba(0.482, 0.549, 1, 0.4)
    readonly property color accentFaint: Qt.rgba(0.482, 0.549, 1, 0.07)
    readonly property color dangerBorder: Qt.rgba(0.898, 0.282, 0.302, 0.45)
    readonly property color fieldBackground: "#0f1217"
    readonly property color badge: "#e5484d"
    // The profile banner's gradient after its role colour, and a role without a colour.
    readonly property color profileBannerMiddle: "#1b1d3b"
    readonly property color profileBannerEnd: "#12141d"
    readonly property color roleFallback: "#64748b"
    // The member popout's banner gradient after its role colour.
    readonly property color popoutBannerMiddle: "#111827"
    readonly property color popoutBannerEnd: "#090c14"
    // The role editor: a role without colour, and the allow/deny pills of permission rules.
    readonly property color roleNoColour: "#5c6578"
    readonly property color ruleAllowFill: "#33245c3a"
    readonly property color ruleAllowOutline: "#2e57bf78"
    readonly property color ruleDenyFill: "#3d6c2e2e"
    readonly property color ruleDenyOutline: "#29ff7272"

    readonly property string fontFamily: Product.fontFamily

    component FontSizes: QtObject {
        readonly property int xs: 11
        readonly property int sm: 12
        readonly property int md: 14
        readonly property int lg: 16
        readonly property int xl: 20
        readonly property int xxl: 28
        readonly property int display: 40
    }
    readonly property FontSizes fontSize: FontSizes {}

    component Spacings: QtObject {
        readonly property int xxs: 2
        readonly property int xs: 4
        readonly property int sm: 8
        readonly property int md: 12
        readonly property int lg: 16
        readonly property int xl: 24
        readonly property int xxl: 40
    }
    readonly property Spacings spacing: Spacings {}

    component Radii: QtObject {
        readonly property int sm: 4
        readonly property int md: 8
        readonly property int lg: 12
        readonly property int xl: 20
        readonly property int pill: 999
    }
    readonly property Radii radius: Radii {}

    // Heights of interactive controls, so rows of mixed controls line up.
    component ControlHeights: QtObject {
        readonly property int sm: 28
        readonly property int md: 36
        readonly property int lg: 44
    }
    readonly property ControlHeights control: ControlHeights {}

    // Shadow depth per level: 0 flat, 1 cards, 2 menus and toasts, 3 dialogs.
    component Elevations: QtObject {
        readonly property var level1: ({ offset: 1, spread: 3, opacity: 0.28 })
        readonly property var level2: ({ offset: 4, spread: 10, opacity: 0.38 })
        readonly property var level3: ({ offset: 10, spread: 24, opacity: 0.5 })
    }
    readonly property Elevations elevation: Elevations {}

    component Durations: QtObject {
        readonly property int fast: 90
        readonly property int normal: 160
        readonly property int slow: 260
    }
    readonly property Durations motion: Durations {}

    // Presence display, from the client's one presence rule: anything unknown reads as offline.
    function presenceValue(status) {
        return Presence.value(status)
    }
    function presenceColor(status) {
        return Presence.colour(status)
    }
    // Translation key of the presence label.
    function presenceLabelKey(status) {
        return Presence.labelKey(status)
    }

    // Background of an avatar without an image: a stable pick from a palette by id.
    readonly property var avatarPalette: ["#5865d8", "#8b5cf6", "#d9467c", "#e0803a", "#2f9e77",
                                          "#2b8fd6", "#c2499f", "#6e7fa3", "#3aa6a0", "#b5653a"]
    function avatarColor(id) {
        const s = String(id === undefined || id === null ? "" : id)
        let h = 0
        for (let i = 0; i < s.length; ++i)
            h = (h * 31 + s.charCodeAt(i)) >>> 0
        return avatarPalette[h % avatarPalette.length]
    }

    // Branding: the two letters of the brand mark; the name and the build version come
    // from the build.
    readonly property string brandMark: "MV"
    readonly property string productName: Product.name
    readonly property string productVersion: Product.version

    // Sizes of the window's fixed parts.
    readonly property int titleBarHeight: 36
    readonly property int titleButtonWidth: 46
    readonly property int resizeBorder: 6
    readonly property int railHeight: 64
    readonly property int railButton: 44
    readonly property int brandMarkSize: 48
    readonly property int toastWidth: 380
    // The sign-in view: the form card, the header beside it, and the width from which both show.
    readonly property int signInCardWidth: 440
    readonly property int signInHeroWidth: 420
    readonly property int signInWideFrom: 980
    // The notification centre panel.
    readonly property int notificationCentreWidth: 440
    readonly property int notificationCentreMaxHeight: 620
    // The control centre: the dialog and its side column.
    readonly property int controlCentreWidth: 900
    readonly property int controlCentreHeight: 640
    readonly property int controlCentreNavWidth: 236
    // The microphone test's bars: lit in three steps from low to high, unlit.
    readonly property color micBarLow: "#4b8eff"
    readonly property color micBarMid: "#8fb7ff"
    readonly property color micBarHigh: "#d5e4ff"
    readonly property color micBarOff: "#3f4147"
}
