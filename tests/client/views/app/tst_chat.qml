import QtQuick
import QtTest
import Mirvane.Views

// The chat panel over the real message list, message actions and link store, with the
// channel seeded like a busy #general.
Item {
    id: window
    width: 1280
    height: 900

    Root { id: root }

    TestCase {
        id: tc
        name: "Chat"
        when: windowShown

        function page() {
            const loader = findChild(root, "workspacePage")
            return loader && loader.item ? loader.item : null
        }
        function panel() { return findChild(page(), "chatPanel") }
        function view() { return findChild(panel(), "messageView") }
        function row(index) {
            view().positionViewAtIndex(index, ListView.Contain)
            return view().itemAtIndex(index)
        }

        function init() {
            Fixture.setLanguage("en")
            Fixture.seedWorkspace(true)
            Fixture.seedChannel()
            Fixture.clearCalls()
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            Workspace.setActiveChannel("c-1")
            Workspace.setActiveTextChannel("c-1")
            tryVerify(() => panel() !== null)
            tryCompare(view(), "count", 7)
        }
        function cleanup() {
            LinkRequests.clearPendingLink()
            if (Auth.isAuthenticated)
                Auth.requestLogout()
        }

        function test_opening_the_channel_loads_and_joins_it() {
            verify(Fixture.joined().indexOf("c-1") >= 0, "joined the channel group")
            verify(Fixture.calls().indexOf("GET /channels/c-1/messages") >= 0, Fixture.calls().join(", "))
            compare(findChild(panel(), "chatChannelName").text, "general")
            compare(findChild(panel(), "chatTopic").text, "Everything about the 0.1.4 release")
            compare(findChild(panel(), "memberChip").Accessible.name, "3 members")
            verify(findChild(panel(), "composerInput").visible)
            compare(findChild(panel(), "emptyChannel").visible, false)
            // Opened at the newest message.
            tryVerify(() => view().atYEnd, 3000, "at the bottom")
        }

        // Grouping as the rows show it: a new author or more than 300 s starts a header.
        function test_rows_group_by_author_and_time_data() {
            return [
                { tag: "first row", index: 0, header: true },
                { tag: "same author 200 s later", index: 1, header: false },
                { tag: "other author", index: 2, header: true },
                { tag: "Selin right after Mira", index: 4, header: true },
                { tag: "Deniz 30 s after Deniz", index: 6, header: false },
            ]
        }
        function test_rows_group_by_author_and_time(data) {
            const item = row(data.index)
            verify(item, "row " + data.index)
            compare(item.showsHeader, data.header)
            compare(findChild(item, "authorName").visible, data.header)
        }

        // Message content is shown as text: its markup never becomes rich text.
        function test_markup_in_a_message_shows_literally() {
            const item = row(2)
            const content = findChild(item, "messageContent")
            verify(content.visible)
            compare(content.textFormat, Text.RichText)
            verify(content.text.indexOf("&lt;b&gt;not bold&lt;/b&gt;") >= 0, content.text)
            verify(content.text.indexOf("<b>not bold") < 0, content.text)
            verify(content.text.indexOf("evil.example\">click") < 0, content.text)
            // What a reader gets: the characters as written, the role mention as its label.
            verify(item.Accessible.name.indexOf("<b>not bold</b> & <a href=") >= 0, item.Accessible.name)
            verify(item.Accessible.name.indexOf("@Design") >= 0, item.Accessible.name)
            verify(item.Accessible.name.indexOf("(Edited)") >= 0, item.Accessible.name)
        }

        function test_a_clicked_link_waits_for_the_confirmation() {
            const content = findChild(row(1), "messageContent")
            const before = Fixture.opened().length
            content.linkActivated("https://mirvane.app/blog/release-0-2")
            const dialog = findChild(root, "externalLinkDialog")
            tryCompare(dialog, "opened", true)
            compare(Fixture.opened().length, before, "nothing opens before the confirmation")
            compare(findChild(dialog.contentItem, "linkAddress").text, "https://mirvane.app/blog/release-0-2")
            compare(findChild(dialog.contentItem, "linkTitle").text, "https://mirvane.app/blog/release-0-2")
            mouseClick(findChild(dialog.contentItem, "openLink"))
            tryCompare(dialog, "opened", false)
            compare(Fixture.opened().length, before + 1)
            compare(Fixture.opened()[before], "https://mirvane.app/blog/release-0-2")
            compare(LinkRequests.hasPendingLink, false)
            tryCompare(dialog, "visible", false)
        }

        function test_a_link_card_uses_its_title_and_cancel_opens_nothing() {
            const item = row(5)
            const card = findChild(item, "linkPreviewCard")
            verify(card && card.visible)
            const before = Fixture.opened().length
            mouseClick(card)
            const dialog = findChild(root, "externalLinkDialog")
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "linkTitle").text, "Mirvane 0.2: voice that just works")
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "opened", false)
            tryCompare(LinkRequests, "hasPendingLink", false)
            compare(Fixture.opened().length, before)
            tryCompare(dialog, "visible", false)
        }

        function test_actions_follow_the_message_owner_data() {
            return [
                { tag: "others' message", index: 1, report: true, edit: false },
                { tag: "own message", index: 3, report: false, edit: true },
            ]
        }
        function test_actions_follow_the_message_owner(data) {
            const item = row(data.index)
            mouseMove(item, item.width / 2, item.height / 2)
            const actions = findChild(item, "messageActions")
            tryCompare(actions, "visible", true)
            compare(findChild(actions, "replyAction").visible, true)
            compare(findChild(actions, "reportAction").visible, data.report)
            compare(findChild(actions, "editAction").visible, data.edit)
            compare(findChild(actions, "deleteAction").visible, data.edit)
            for (const name of ["replyAction", "reportAction", "editAction", "deleteAction"])
                verify(findChild(actions, name).Accessible.name !== "", name)
        }

        // Editing an own message runs on the composer's mention editor: "@" suggestions with
        // the same keys, and the label goes back to its token on save.
        function test_inline_edit_offers_mentions_and_saves_tokens() {
            Fixture.seedComposer()
            const item = row(3)
            mouseMove(item, item.width / 2, item.height / 2)
            const actions = findChild(item, "messageActions")
            tryCompare(actions, "visible", true)
            mouseClick(findChild(actions, "editAction"))
            const area = findChild(item, "editArea")
            tryVerify(() => area !== null && area.visible && area.activeFocus)
            for (const c of " @se")
                keyClick(c)
            tryVerify(() => ChatList.editText.suggestionsOpen)
            verify(findChild(item, "editSuggestions").visible)
            keyClick(Qt.Key_Return)
            verify(area.text.endsWith(" @Selin "), area.text)
            verify(ChatList.editText.encoded.endsWith(" <@5e11a000-0000-4000-8000-000000000002> "), ChatList.editText.encoded)
            verify(item.editing, "the Enter went to the suggestion")
            keyClick(Qt.Key_Return)
            tryVerify(() => Fixture.calls().some(c => c.startsWith("PATCH /channels/c-1/messages/")), 3000,
                      Fixture.calls().join(", "))
        }

        function test_reactions_show_as_pills_with_their_names() {
            const item = row(0)
            const pill = findChild(item, "reactionPill")
            verify(pill)
            compare(pill.Accessible.name, "🎉 ile tepki verildi, 3 kişi")
            compare(pill.Accessible.checked, true)
            compare(findChild(item, "reactionDetails").Accessible.name, "🎉 tepkisini görüntüle")
            verify(ChatList.mayAddReactions)
            const picker = findChild(panel(), "emojiPicker")
            findChild(panel(), "messageDialogs").openPicker("c-1", "m-1", pill)
            tryCompare(picker, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(picker, "opened", false)
        }

        function test_file_attachment_shows_its_size_and_save_button() {
            const item = row(4)
            const save = findChild(item, "saveAttachment")
            verify(save)
            compare(save.text, "Download")
            compare(findChild(item, "messageContent").visible, false)
            verify(item.Accessible.name.indexOf("Selin") === 0, item.Accessible.name)
        }


        // Kick, ban and timeout open from a message author's menu with no members panel on
        // screen: the dialogs are the workspace's, not the panel's.
        function test_author_menu_opens_moderation_dialogs_without_the_members_panel_data() {
            return [
                { tag: "kick", item: "memberMenuKick" },
                { tag: "ban", item: "memberMenuBan" },
                { tag: "timeout", item: "memberMenuTimeout" },
            ]
        }
        function test_author_menu_opens_moderation_dialogs_without_the_members_panel(data) {
            Fixture.seedServerStructure(true)
            const members = findChild(page(), "leftRegion")
            members.active = false
            compare(members.item, null)
            const item = row(0)
            item.openAuthorMenu(item.mapToItem(null, 40, 20))
            const menu = findChild(panel(), "authorMenu")
            tryCompare(menu, "opened", true)
            const entry = findChild(menu, data.item)
            verify(entry.visible, data.item)
            mouseClick(entry)
            compare(MembersPanel.dialogKind, data.tag)
            const dialog = findChild(page(), "moderationDialog")
            verify(dialog)
            tryCompare(dialog, "opened", true)
            compare(dialog.member.displayName, "Deniz Aksoy")
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "opened", false)
            tryCompare(MembersPanel, "dialogKind", "")
            members.active = true
        }

        function test_keyboard_moves_between_messages() {
            view().forceActiveFocus()
            compare(view().currentIndex, 6)
            keyClick(Qt.Key_Up)
            compare(view().currentIndex, 5)
            keyClick(Qt.Key_Up)
            compare(view().currentIndex, 4)
        }
    }
}
