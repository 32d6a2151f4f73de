import QtQuick
import QtTest
import Mirvane.Views

// The header's search field and the two panels from the keyboard: nothing is sent below
// three characters, every later key sends, Down walks into the results and Enter jumps,
// Escape empties the field and closes; the pin toggle opens the pins panel.
Item {
    id: window
    width: 1280
    height: 900

    Root { id: root }

    TestCase {
        id: tc
        name: "Search"
        when: windowShown

        function page() {
            const loader = findChild(root, "workspacePage")
            return loader && loader.item ? loader.item : null
        }
        function panel() { return findChild(page(), "chatPanel") }
        function field() { return findChild(panel(), "searchInput") }
        function searches() { return Fixture.calls().filter(c => c.indexOf("/messages/search") > 0) }

        function init() {
            Fixture.setLanguage("en")
            Fixture.seedWorkspace(true)
            Fixture.seedChannel()
            Fixture.seedSearch()
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            Workspace.setActiveChannel("c-1")
            Workspace.setActiveTextChannel("c-1")
            tryVerify(() => panel() !== null && field() !== null)
            Fixture.clearCalls()
            field().forceActiveFocus()
        }
        function cleanup() {
            MessageSearch.close()
            Pins.close()
            if (Auth.isAuthenticated)
                Auth.requestLogout()
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function test_third_character_sends_and_each_later_one_too() {
            typeText("re")
            compare(MessageSearch.text, "re")
            verify(findChild(panel(), "searchPanel").visible, "open from the first character")
            compare(findChild(panel(), "searchState").text, "Search messages in this channel by text.")
            compare(searches().length, 0)
            keyClick("l")
            compare(searches(), ["GET /channels/c-1/messages/search q=rel"])
            tryCompare(MessageSearch.results, "count", 3)
            keyClick("e")
            compare(searches().length, 2)
            compare(searches()[1], "GET /channels/c-1/messages/search q=rele")
        }

        function test_down_walks_into_results_and_enter_jumps() {
            typeText("release")
            tryCompare(MessageSearch.results, "count", 3)
            keyClick(Qt.Key_Down)
            const list = findChild(panel(), "searchResults")
            verify(list.activeFocus)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            verify(field().activeFocus, "up from the first result goes back to the field")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            Fixture.clearCalls()
            keyClick(Qt.Key_Return)
            verify(!MessageSearch.open)
            compare(field().text, "")
            verify(!findChild(panel(), "searchPanel").visible)
            // The list loads the context around the chosen message (m-90, the second result).
            tryVerify(() => Fixture.calls().some(c => c.indexOf("/messages/m-90/context") > 0), 3000,
                      Fixture.calls().join(" | "))
        }

        function test_escape_and_clear_empty_the_field_and_close() {
            typeText("rel")
            verify(MessageSearch.open)
            keyClick(Qt.Key_Escape)
            compare(field().text, "")
            verify(!MessageSearch.open)
            compare(MessageSearch.results.count, 0)

            typeText("abc")
            const clear = findChild(panel(), "searchClear")
            verify(clear.visible)
            mouseClick(clear)
            compare(field().text, "")
            verify(!MessageSearch.open)
            verify(field().activeFocus)
        }

        function test_pin_toggle_lists_pins_and_enter_jumps() {
            const toggle = findChild(panel(), "pinsToggle")
            mouseClick(toggle)
            verify(Pins.open)
            verify(findChild(panel(), "pinsPanel").visible)
            tryCompare(Pins.pins, "count", 2)
            compare(Fixture.calls().filter(c => c.endsWith("/pins")), ["GET /channels/c-1/pins"])
            mouseClick(toggle)
            verify(!Pins.open)
            mouseClick(toggle)
            tryCompare(Pins.pins, "count", 2)
            const panelItem = findChild(panel(), "pinsPanel")
            panelItem.focusList()
            keyClick(Qt.Key_Return)
            verify(!Pins.open)
            tryVerify(() => Fixture.calls().some(c => c.indexOf("/messages/m-1/context") > 0), 3000)
        }
    }
}
