import QtQuick
import QtTest
import Mirvane.Views

// The channel sidebar over the real ChannelSidebar object and stores, driven by real pointer
// and key events; the layout and member move calls are answered by the fixture's transport.
Item {
    id: window
    width: 420
    height: 760

    ChannelSidebarView {
        id: sidebar
        anchors.fill: parent
    }

    TestCase {
        name: "ChannelSidebar"
        when: windowShown

        readonly property string layoutCall: "PUT /servers/s-1/channels/layout"

        function init() {
            Fixture.setLanguage("en")
            Fixture.answerLayoutWith(204, 0)
            Fixture.signInAs("Mira")
            Fixture.seedWorkspace(true)
            Fixture.seedServerStructure(true, [])
            Fixture.clearCalls()
            WorkspacePage.calls = []
            for (const toast of Toasts.toasts)
                Toasts.remove(toast.id)
            tryVerify(() => row("channelRow_c-1") !== null)
            // Collapse state is the sidebar's own and outlives a reseed of the same server.
            for (const id of ["k-1", "k-2"]) {
                const header = row("categoryHeader_" + id)
                if (header && header.collapsed)
                    ChannelSidebar.toggleCategory(id)
            }
            tryVerify(() => row("channelRow_c-2") !== null)
        }
        function cleanup() {
            for (const name of ["serverLeaveDialog", "channelFormDialog"]) {
                const dialog = findChild(sidebar, name)
                if (dialog)
                    dialog.close()
            }
            tryCompare(ChannelSidebar, "reordering", false)
        }

        property int presses: 0

        function row(name) { return findChild(sidebar, name) }
        function layoutCalls() { return Fixture.calls().filter(c => c === layoutCall).length }
        // A press on one row, a pointer walk to another in small steps, a release there.
        function drag(fromName, toName, toY) {
            const from = row(fromName)
            const to = row(toName)
            verify(from && to, fromName + " -> " + toName)
            // Lets pending rebuilds and popup transitions finish before the press.
            wait(100)
            // A new x each time: two presses on one spot in quick succession make a double click.
            const x = 40 + 9 * (presses++ % 8)
            const start = from.mapToItem(sidebar, x, from.height / 2)
            const end = to.mapToItem(sidebar, x, toY === undefined ? to.height / 2 : toY)
            mousePress(sidebar, start.x, start.y)
            const steps = 8
            for (let i = 1; i <= steps; ++i)
                mouseMove(sidebar, start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps,
                          -1, Qt.LeftButton)
            mouseRelease(sidebar, end.x, end.y)
        }

        function test_tree_is_ordered_with_badges() {
            compare(Fixture.sidebarOrder(),
                    "ch:general ca:Studio ch:design ch:releases ch:announcements ca:Voice rooms "
                    + "ch:Lounge oc:Deniz Aksoy oc:Arda (QA) oc:Release bot ch:Stand-up")
            compare(findChild(row("channelRow_c-6"), "mentionBadge").text, "99+")
            verify(row("channelRow_c-4").unread)
            verify(!row("channelRow_c-1").unread)
        }

        function test_press_and_release_without_moving_selects_and_sends_nothing() {
            const target = row("channelRow_c-2")
            mousePress(target, 40, target.height / 2)
            mouseMove(target, 44, target.height / 2 + 3, -1, Qt.LeftButton)
            mouseRelease(target, 44, target.height / 2 + 3)
            compare(WorkspacePage.calls, ["selectChannel c-2"])
            compare(layoutCalls(), 0)
        }

        function test_drag_sends_one_layout_and_the_release_does_not_select() {
            drag("channelRow_c-1", "channelRow_c-4")
            compare(layoutCalls(), 1)
            compare(WorkspacePage.calls.filter(c => c.startsWith("selectChannel")), [])
            // general now sits before releases inside Studio.
            tryVerify(() => Fixture.sidebarOrder().split(" ca:Voice")[0]
                            === "ca:Studio ch:design ch:general ch:releases ch:announcements", 5000,
                      Fixture.sidebarOrder())
            // Clicks work again once the event turn is over.
            wait(0)
            mouseClick(row("channelRow_c-4"))
            compare(WorkspacePage.calls, ["selectChannel c-4"])
        }

        function test_drop_while_a_reorder_is_in_flight_is_dropped() {
            Fixture.answerLayoutWith(204, 400)
            drag("channelRow_c-1", "channelRow_c-4")
            verify(ChannelSidebar.reordering)
            // The move shows at once, before the service answers.
            tryVerify(() => Fixture.sidebarOrder().startsWith("ca:Studio ch:design ch:general"))
            const before = Fixture.sidebarOrder()
            drag("channelRow_c-6", "channelRow_c-2")
            compare(layoutCalls(), 1)
            wait(20)
            compare(Fixture.sidebarOrder(), before)
            tryCompare(ChannelSidebar, "reordering", false)
        }

        function test_failed_reorder_shows_the_fixed_toast_and_reloads() {
            Fixture.answerLayoutWith(500, 0)
            drag("channelRow_c-6", "channelRow_c-1")
            tryVerify(() => Toasts.toasts.some(t => t.message === "The channel order could not be saved."))
            tryVerify(() => Fixture.calls().indexOf("reload s-1") >= 0)
        }

        function test_category_dropped_inside_a_category_is_not_moved() {
            drag("categoryHeader_k-2", "channelRow_c-2")
            compare(layoutCalls(), 0)
            // A channel on a category header goes last in that category.
            drag("channelRow_c-1", "categoryHeader_k-2")
            compare(layoutCalls(), 1)
            tryVerify(() => Fixture.sidebarOrder().endsWith("ch:Stand-up ch:general"), 5000, Fixture.sidebarOrder())
        }

        function test_keyboard_moves_a_channel() {
            const releases = row("channelRow_c-4")
            releases.forceActiveFocus()
            keyClick(Qt.Key_Up, Qt.AltModifier | Qt.ShiftModifier)
            compare(layoutCalls(), 1)
            tryVerify(() => Fixture.sidebarOrder().split(" ch:announcements")[0] === "ch:general ca:Studio ch:releases ch:design")
        }

        function test_category_collapses_and_hides_its_channels() {
            mouseClick(row("categoryHeader_k-1"))
            tryVerify(() => row("channelRow_c-2") === null)
            compare(WorkspacePage.calls, [])
            row("categoryHeader_k-1").forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryVerify(() => row("channelRow_c-2") !== null)
        }

        function test_voice_member_drag_needs_move_members() {
            // Without MoveMembers: no drag, nothing sent.
            Fixture.seedServerStructure(false, [])
            tryVerify(() => row("occupantLine_u-arda") !== null)
            drag("occupantLine_u-arda", "channelRow_c-5")
            compare(Fixture.calls().filter(c => c.indexOf("voice-channel") >= 0).length, 0)
            // As owner: a drop on the other voice channel sends the move, its own sends nothing.
            Fixture.seedServerStructure(true, [])
            tryVerify(() => row("occupantLine_u-arda") !== null)
            drag("occupantLine_u-arda", "channelRow_c-3")
            compare(Fixture.calls().filter(c => c.indexOf("voice-channel") >= 0).length, 0)
            drag("occupantLine_u-arda", "channelRow_c-5")
            compare(Fixture.calls().filter(c => c === "PUT /servers/s-1/members/u-arda/voice-channel").length, 1)
            // The bot's line never moves.
            drag("occupantLine_u-bot", "channelRow_c-5")
            compare(Fixture.calls().filter(c => c.indexOf("voice-channel") >= 0).length, 1)
        }

        function test_server_menu_follows_ownership() {
            mouseClick(findChild(sidebar, "serverHeader"))
            const menu = findChild(sidebar, "serverMenu")
            tryCompare(menu, "opened", true)
            compare(findChild(menu, "serverMenuLeave").text, "Delete server")
            verify(findChild(menu, "serverMenuCreateChannel").visible)
            menu.close()
            tryCompare(menu, "opened", false)
            Fixture.seedServerStructure(false, ["CreateInvites"])
            mouseClick(findChild(sidebar, "serverHeader"))
            tryCompare(menu, "opened", true)
            compare(findChild(menu, "serverMenuLeave").text, "Leave server")
            verify(!findChild(menu, "serverMenuCreateChannel").visible)
            verify(findChild(menu, "serverMenuInvite").visible)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false)
        }

        function test_delete_server_needs_the_exact_name() {
            const dialog = findChild(sidebar, "serverLeaveDialog")
            dialog.openDialog()
            tryCompare(dialog, "opened", true)
            const field = findChild(dialog.contentItem, "serverNameConfirm")
            const confirm = findChild(dialog.contentItem, "serverLeaveConfirm")
            for (const typed of ["", "mirvane studio", "Mirvane Studi", "Mirvane  Studio"]) {
                field.text = typed
                verify(!confirm.enabled, typed)
            }
            field.text = "  Mirvane Studio "
            verify(confirm.enabled)
        }

        function test_topic_is_cut_at_120_with_its_counter() {
            const dialog = findChild(sidebar, "channelFormDialog")
            dialog.openCreate("channel", "", "", 0)
            tryCompare(dialog, "opened", true)
            const topic = findChild(dialog.contentItem, "channelTopicField")
            topic.input.forceActiveFocus()
            for (let i = 0; i < 130; ++i)
                keyClick("a")
            compare(topic.text.length, 120)
            compare(topic.hint, "120 / 120")
            verify(!findChild(dialog.contentItem, "channelFormSubmit").enabled)
        }
    }
}
