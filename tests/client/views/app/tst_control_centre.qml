import QtQuick
import QtTest
import Mirvane.Views

// The control centre from the keyboard: opened from the user panel, tabs reached with Tab
// and chosen with Space or Enter, Escape closing it; the server tab only with a server.
Item {
    id: window
    width: 1280
    height: 900

    Root { id: root }

    TestCase {
        id: tc
        name: "ControlCentre"
        when: windowShown

        function page() {
            const loader = findChild(root, "workspacePage")
            return loader && loader.item ? loader.item : null
        }
        function dialog() { return findChild(page(), "controlCentre") }
        function inDialog(name) { return dialog() ? findChild(dialog().contentItem, name) : null }

        function init() {
            Fixture.setLanguage("en")
            Fixture.seedWorkspace(true)
            Fixture.signInAs("Mira")
            SocialNavigation.setActiveWorkspace("server")
            tryVerify(() => page() !== null && dialog() !== null)
        }
        function cleanup() {
            ControlCentre.close()
            if (Auth.isAuthenticated)
                Auth.requestLogout()
        }

        function test_user_panel_opens_tabs() {
            const settings = findChild(page(), "settingsButton")
            verify(settings)
            mouseClick(settings)
            tryVerify(() => dialog().opened)
            compare(ControlCentre.tab, "audio")
            ControlCentre.close()
            tryVerify(() => !dialog().visible)
            mouseClick(findChild(page(), "userNameButton"))
            tryCompare(ControlCentre, "tab", "profile")
            tryVerify(() => dialog().opened)
        }

        function test_tabs_by_keyboard() {
            ControlCentre.openAt("profile")
            tryVerify(() => dialog().opened)
            const profile = inDialog("nav-profile")
            verify(profile)
            profile.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(inDialog("nav-server").activeFocus)
            keyClick(Qt.Key_Space)
            compare(ControlCentre.tab, "server")
            keyClick(Qt.Key_Tab)
            verify(inDialog("nav-audio").activeFocus)
            keyClick(Qt.Key_Return)
            compare(ControlCentre.tab, "audio")
            tryVerify(() => inDialog("micTest") !== null)
            keyClick(Qt.Key_Tab)
            verify(inDialog("nav-app").activeFocus)
            keyClick(Qt.Key_Enter)
            compare(ControlCentre.tab, "app")
            tryVerify(() => inDialog("autostartToggle") !== null)
            // Outside the desktop host the autostart toggle is disabled and says why.
            verify(!inDialog("autostartToggle").enabled)
            compare(inDialog("autostartToggle").subtitle, "Only available in the desktop app.")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !ControlCentre.open)
        }

        function test_server_tab_needs_a_server() {
            SocialNavigation.setActiveWorkspace("friends")
            Workspace.setActiveServer("")
            ControlCentre.openAt("server")
            tryVerify(() => dialog().opened)
            compare(ControlCentre.tab, "profile")
            verify(!inDialog("nav-server").visible)
            verify(inDialog("nav-profile").visible)
        }
    }
}
