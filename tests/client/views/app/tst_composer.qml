import QtQuick
import QtTest
import Mirvane.Views

// The composer's keyboard: suggestions take the arrows, Enter and Tab first, Escape closes
// the "@" list, Enter sends and Shift+Enter breaks the line.
Item {
    id: window
    width: 1280
    height: 900

    Root { id: root }

    TestCase {
        id: tc
        name: "Composer"
        when: windowShown

        function page() {
            const loader = findChild(root, "workspacePage")
            return loader && loader.item ? loader.item : null
        }
        function panel() { return findChild(page(), "chatPanel") }
        function input() { return findChild(panel(), "composerInput") }

        function init() {
            Fixture.setLanguage("en")
            Fixture.seedWorkspace(true)
            Fixture.seedChannel()
            Fixture.seedComposer()
            Fixture.clearCalls()
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            Workspace.setActiveChannel("c-1")
            Workspace.setActiveTextChannel("c-1")
            tryVerify(() => panel() !== null && input() !== null)
            input().forceActiveFocus()
            input().text = ""
        }
        function cleanup() {
            if (input())
                input().text = ""
            if (Auth.isAuthenticated)
                Auth.requestLogout()
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function test_slash_suggestions_order_and_tab_applies() {
            typeText("/po")
            tryVerify(() => Composer.slashOpen)
            compare(Composer.slashSuggestions.count, 2)
            verify(findChild(panel(), "composerSuggestions").visible)
            // poll starts with the query; report only mentions it in its description.
            keyClick(Qt.Key_Down)
            compare(Composer.highlighted, 1)
            keyClick(Qt.Key_Down)
            compare(Composer.highlighted, 0, "wraps around")
            keyClick(Qt.Key_Tab)
            compare(input().text, "/poll ")
            compare(input().cursorPosition, 6)
            verify(!Composer.slashOpen)
            verify(findChild(panel(), "commandBar").visible)
            compare(Fixture.calls().filter(c => c.startsWith("POST")).length, 0, "nothing sent")
        }

        function test_mentions_apply_with_enter_and_close_with_escape() {
            typeText("hi @se")
            tryVerify(() => Composer.mentionOpen)
            keyClick(Qt.Key_Return)
            compare(input().text, "hi @Selin ")
            compare(input().cursorPosition, 10)
            verify(Composer.encoded.indexOf("<@5e11a000-0000-4000-8000-000000000002>") > 0, Composer.encoded)

            typeText("@d")
            tryVerify(() => Composer.mentionOpen)
            keyClick(Qt.Key_Escape)
            verify(!Composer.mentionOpen)
            compare(input().text, "hi @Selin @d")
        }

        function test_enter_sends_and_shift_enter_breaks_the_line() {
            typeText("one")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            typeText("two")
            compare(input().text, "one\ntwo")
            verify(Fixture.typing().indexOf("c-1") >= 0, "typing notice sent")
            keyClick(Qt.Key_Return)
            tryVerify(() => Fixture.calls().indexOf("POST /channels/c-1/messages") >= 0, 3000, Fixture.calls().join(", "))
        }
    }
}
