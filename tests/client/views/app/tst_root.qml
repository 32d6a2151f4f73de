import QtQuick
import QtTest
import Mirvane.Views

Item {
    id: window
    width: 1280
    height: 1000 // the whole registration form without scrolling

    Root { id: root }

    TestCase {
        id: tc
        name: "Root"
        when: windowShown

        function stageItem(name) {
            const loader = findChild(root, name)
            return loader && loader.item ? loader.item : null
        }
        function signInView() { return stageItem("signInView") }
        function page() { return stageItem("workspacePage") }
        function field(name) { return findChild(signInView(), name) }
        function typeInto(name, text) {
            const f = field(name)
            f.input.forceActiveFocus()
            f.input.selectAll()
            keyClick(Qt.Key_Delete)
            for (const ch of text)
                keyClick(ch)
        }
        function clickNamed(parentItem, name) {
            const item = findChild(parentItem, name)
            verify(item, name)
            verify(item.visible, name + " visible")
            mouseClick(item)
        }
        function signOut() {
            if (Auth.isAuthenticated)
                Auth.requestLogout()
            tryCompare(root, "stageView", "signIn")
        }

        function init() {
            window.width = 1280
            window.height = 1000
            signOut()
            Fixture.setLanguage("en")
            SignIn.mode = "login"
            SignIn.identifier = ""
            SignIn.password = ""
            SignIn.username = ""
            SignIn.email = ""
            SignIn.displayName = ""
            HubStatus.setStatus("connected")
            WorkspacePage.notificationCentreOpen = false
            for (const toast of Toasts.toasts)
                Toasts.remove(toast.id)
            Fixture.seedNotifications(0, 0, 0)
            Fixture.seedWorkspace(true)
        }

        function test_signed_out_shows_sign_in_view_with_header() {
            compare(root.stageView, "signIn")
            verify(signInView())
            compare(page(), null)
            compare(findChild(signInView(), "productName").text, "Mirvane")
            compare(findChild(signInView(), "productVersion").text, "v0.1.4")
            verify(findChild(signInView(), "featureCard01"))
            verify(findChild(signInView(), "featureCard03"))
            compare(findChild(root, "connectionBanner").visible, false)
        }

        function test_mode_switch_changes_fields_and_keeps_the_identifier() {
            verify(field("identifierField").visible)
            verify(!field("usernameField").visible)
            clickNamed(signInView(), "switchModeButton")
            compare(SignIn.mode, "register")
            verify(field("usernameField").visible)
            verify(field("emailField").visible)
            verify(!field("identifierField").visible)
            verify(findChild(signInView(), "legalPanel").visible)
            // Only the two required documents are listed.
            tryVerify(() => findChild(signInView(), "legalDocument_terms") !== null)
            verify(findChild(signInView(), "legalDocument_privacy"))
            compare(findChild(signInView(), "legalDocument_marketing"), null)

            typeInto("emailField", "mira@example.com")
            clickNamed(signInView(), "switchModeButton")
            compare(SignIn.mode, "login")
            compare(field("identifierField").text, "mira@example.com")
        }

        function test_username_is_lower_cased_as_typed() {
            SignIn.mode = "register"
            typeInto("usernameField", "MiRa")
            compare(SignIn.username, "mira")
            compare(field("usernameField").text, "mira")
        }

        function test_field_rules_show_inline_errors_data() {
            return [
                { tag: "login, empty", mode: "login", fields: {},
                  errors: { identifierField: "Username or email is required.", passwordField: "At least 8 characters" } },
                { tag: "login, short password", mode: "login", fields: { identifierField: "mira", passwordField: "short" },
                  errors: { identifierField: "", passwordField: "At least 8 characters" } },
                { tag: "register, bad username and email", mode: "register",
                  fields: { usernameField: "a..b", emailField: "mira@", passwordField: "long enough" },
                  errors: { usernameField: "The username does not meet the rules.", emailField: "Enter a valid email address.",
                            passwordField: "" } },
                { tag: "register, too short username", mode: "register",
                  fields: { usernameField: "ab", emailField: "a@b.co", passwordField: "long enough" },
                  errors: { usernameField: "The username does not meet the rules.", emailField: "" } },
            ]
        }
        function test_field_rules_show_inline_errors(data) {
            SignIn.mode = data.mode
            for (const name in data.fields)
                typeInto(name, data.fields[name])
            Fixture.clearCalls()
            clickNamed(signInView(), "submitButton")
            for (const name in data.errors)
                compare(field(name).errorText, data.errors[name], name)
            compare(Fixture.calls(), [])
        }

        function test_sign_in_failure_shows_the_service_text() {
            typeInto("identifierField", "mira")
            typeInto("passwordField", "wrong-password")
            Fixture.clearCalls()
            keyClick(Qt.Key_Return)
            tryCompare(SignIn, "error", "The username or password is incorrect.")
            compare(Fixture.calls(), ["POST /auth/login"])
            verify(findChild(signInView(), "formError").visible)
            // The shown text follows a language switch.
            Fixture.setLanguage("tr")
            compare(findChild(signInView(), "formErrorText").text, "Kullanıcı adı veya şifre hatalı.")
            Fixture.setLanguage("en")
            compare(findChild(signInView(), "formErrorText").text, "The username or password is incorrect.")
        }

        // The view asks the form's own rules: what passes them is sent, what does not shows
        // the field's error and takes the focus; Submit never does nothing.
        function test_submit_follows_the_form_rules_data() {
            return [
                { tag: "email with a trailing space", email: "mira@example.com ", sent: true },
                { tag: "email without a dot in the host", email: "mira@localhost", sent: true },
                { tag: "email without a host", email: "mira@ ", sent: false },
            ]
        }
        function test_submit_follows_the_form_rules(data) {
            SignIn.mode = "register"
            tryVerify(() => findChild(signInView(), "legalDocument_privacy") !== null)
            typeInto("usernameField", "mira")
            typeInto("emailField", data.email)
            typeInto("passwordField", "long enough")
            mouseClick(findChild(findChild(signInView(), "legalDocument_terms"), "legalTick"))
            mouseClick(findChild(findChild(signInView(), "legalDocument_privacy"), "legalTick"))
            Fixture.clearCalls()
            clickNamed(signInView(), "submitButton")
            if (data.sent) {
                tryCompare(SignIn, "error", "Something went wrong.")
                compare(Fixture.calls(), ["POST /auth/register"])
                compare(field("emailField").errorText, "")
            } else {
                compare(Fixture.calls(), [])
                compare(field("emailField").errorText, "Enter a valid email address.")
                verify(field("emailField").input.activeFocus)
            }
        }

        function test_text_fields_have_an_edit_menu_in_both_languages_data() {
            return [
                { tag: "en", language: "en", texts: ["Cut", "Copy", "Paste", "Select all"] },
                { tag: "tr", language: "tr", texts: ["Kes", "Kopyala", "Yapıştır", "Tümünü seç"] },
            ]
        }
        function test_text_fields_have_an_edit_menu_in_both_languages(data) {
            Fixture.setLanguage(data.language)
            typeInto("identifierField", "mira")
            const input = field("identifierField").input
            input.selectAll()
            mouseClick(input, 10, input.height / 2, Qt.RightButton)
            const menu = field("identifierField").editMenu
            verify(menu)
            tryCompare(menu, "opened", true)
            const names = ["menuCut", "menuCopy", "menuPaste", "menuSelectAll"]
            for (let i = 0; i < names.length; ++i)
                compare(findChild(menu.contentItem, names[i]).text, data.texts[i])
            verify(findChild(menu.contentItem, "menuCut").enabled)
            mouseClick(findChild(menu.contentItem, "menuCut"))
            tryCompare(menu, "visible", false)
            compare(input.text, "")
            compare(SignIn.identifier, "")
            verify(input.activeFocus) // the focus went back to the field

            // From the keyboard: Shift+F10 opens it at the cursor; the cut text pastes back.
            keyClick(Qt.Key_F10, Qt.ShiftModifier)
            tryCompare(menu, "opened", true)
            verify(!findChild(menu.contentItem, "menuCut").enabled) // nothing selected
            mouseClick(findChild(menu.contentItem, "menuPaste"))
            tryCompare(menu, "visible", false)
            compare(input.text, "mira")
            compare(SignIn.identifier, "mira")
            compare(field("identifierField").errorText, "") // opening the menu did not count as leaving

            // A password is never cut or copied.
            typeInto("passwordField", "secret words")
            const password = field("passwordField").input
            password.selectAll()
            mouseClick(password, 10, password.height / 2, Qt.RightButton)
            const passwordMenu = field("passwordField").editMenu
            tryCompare(passwordMenu, "opened", true)
            verify(!findChild(passwordMenu.contentItem, "menuCut").enabled)
            verify(!findChild(passwordMenu.contentItem, "menuCopy").enabled)
            verify(findChild(passwordMenu.contentItem, "menuSelectAll").enabled)
            passwordMenu.close()
            tryCompare(passwordMenu, "visible", false)
        }

        // At the smallest window the registration form scrolls; a field taking the focus
        // comes into view whole.
        function test_focused_field_scrolls_into_view_at_the_minimum_height() {
            window.width = 900
            window.height = 600
            SignIn.mode = "register"
            tryVerify(() => findChild(signInView(), "legalDocument_privacy") !== null)
            const flick = findChild(signInView(), "signInFlick")
            tryVerify(() => flick.contentHeight > flick.height)
            flick.contentY = 0
            for (const name of ["passwordField", "usernameField", "emailField"]) {
                field(name).input.forceActiveFocus()
                const f = field(name)
                tryVerify(() => {
                    const top = f.mapToItem(flick, 0, 0).y
                    return top >= 0 && top + f.height <= flick.height
                }, 2000, name)
            }
        }

        function test_agreements_gate_registration() {
            SignIn.mode = "register"
            tryVerify(() => findChild(signInView(), "legalDocument_terms") !== null)
            typeInto("usernameField", "mira")
            typeInto("emailField", "mira@example.com")
            typeInto("passwordField", "long enough")
            Fixture.clearCalls()
            clickNamed(signInView(), "submitButton")
            tryCompare(SignIn, "error", "Accept all required agreements to continue.")
            compare(Fixture.calls(), [])

            // One ticked is not enough; both are.
            mouseClick(findChild(findChild(signInView(), "legalDocument_terms"), "legalTick"))
            verify(SignIn.isAccepted("terms"))
            clickNamed(signInView(), "submitButton")
            tryCompare(SignIn, "error", "Accept all required agreements to continue.")
            mouseClick(findChild(findChild(signInView(), "legalDocument_privacy"), "legalTick"))
            clickNamed(signInView(), "submitButton")
            tryCompare(SignIn, "error", "Something went wrong.")
            compare(Fixture.calls(), ["POST /auth/register"])
        }

        function test_document_dialog_opens_and_closes() {
            SignIn.mode = "register"
            tryVerify(() => findChild(signInView(), "legalDocument_privacy") !== null)
            mouseClick(findChild(findChild(signInView(), "legalDocument_privacy"), "legalOpen"))
            const dialog = findChild(signInView(), "legalDocumentDialog")
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Privacy Policy")
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            verify(!SignIn.openDocument)
        }

        function test_toast_glyphs_and_click_removes_data() {
            return [
                { tag: "success", type: "success", glyph: "OK" },
                { tag: "error", type: "error", glyph: "!" },
                { tag: "info", type: "info", glyph: "i" },
            ]
        }
        function test_toast_glyphs_and_click_removes(data) {
            const stack = findChild(root, "toastStack")
            compare(stack.visible, false)
            Toasts.add("Saved the note", data.type)
            tryVerify(() => findChild(stack, "toast_" + data.type) !== null)
            const toast = findChild(stack, "toast_" + data.type)
            compare(findChild(toast, "toastGlyph").text, data.glyph)
            compare(findChild(toast, "toastMessage").text, "Saved the note")
            mouseClick(findChild(toast, "toastArea"))
            compare(Toasts.toasts.length, 0)
            tryCompare(stack, "visible", false)
        }

        // Each card is made once: a new toast leaves the cards already shown (and their
        // fade-in) alone.
        function test_new_toast_keeps_the_cards_shown() {
            const stack = findChild(root, "toastStack")
            Toasts.add("First", "info")
            tryVerify(() => findChild(stack, "toast_info") !== null)
            const first = findChild(stack, "toast_info")
            tryCompare(first, "opacity", 1)
            Toasts.add("Second", "error")
            tryVerify(() => findChild(stack, "toast_error") !== null)
            verify(findChild(stack, "toast_info") === first)
            compare(first.opacity, 1)
            compare(findChild(first, "toastMessage").text, "First")
        }

        function test_connection_banner_follows_the_hub_status() {
            HubStatus.setStatus("disconnected")
            const banner = findChild(root, "connectionBanner")
            compare(banner.visible, false) // signed out: never shown
            Fixture.signInAs("Mira")
            tryCompare(root, "stageView", "workspace")
            verify(banner.visible)
            compare(findChild(banner, "bannerTitle").text, "Connection lost")
            compare(findChild(banner, "bannerNote").text, "offline")
            const button = findChild(banner, "bannerButton")
            compare(button.shownText, "Reconnect")
            verify(button.enabled)

            mouseClick(button)
            compare(Hub.reconnects, 1)
            compare(HubStatus.status, "connecting")
            compare(findChild(banner, "bannerTitle").text, "Reconnecting")
            compare(findChild(banner, "bannerNote").text, "sync")
            compare(button.shownText, "Connecting...")
            verify(!button.enabled)

            HubStatus.setStatus("error")
            compare(findChild(banner, "bannerTitle").text, "Connection lost")
            compare(button.shownText, "Reconnect")
            verify(button.enabled && !button.busy)

            HubStatus.setStatus("connected")
            compare(banner.visible, false)
        }

        function test_workspace_page_lays_out_the_rail() {
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            const rail = findChild(page(), "serverRail")
            verify(rail)
            const expected = { "s-1": "MS", "s-2": "WH", "s-3": "I", "s-4": "RG" }
            for (const id in expected) {
                // The rail's list view makes its buttons when it lays out.
                tryVerify(() => findChild(rail, "serverButton_" + id) !== null, 5000, id)
                const button = findChild(rail, "serverButton_" + id)
                compare(findChild(button, "serverInitials").text, expected[id], id)
            }
            verify(findChild(rail, "addServerButton"))
            verify(findChild(rail, "homeButton"))
            // The first server is open with #general as its text channel.
            tryVerify(() => findChild(page(), "waitingPanel") !== null || findChild(page(), "chatPanel") !== null)
            verify(findChild(page(), "membersPanel"))
            verify(findChild(page(), "channelSidebar"))
        }

        // Names and topics come from the service: a tag in them shows as its characters.
        function test_service_text_with_markup_shows_literally() {
            const markup = "<img src=\"file:///etc/hosts\"><h1>x</h1>"
            Fixture.signInAs(markup)
            tryVerify(() => page() !== null)
            Fixture.nameWorkspaceWith(markup)
            tryVerify(() => findChild(page(), "chatPanel") !== null)
            const shown = [findChild(page(), "serverHeaderName"),
                           findChild(findChild(page(), "chatPanel"), "chatTopic"),
                           findChild(page(), "userName")]
            for (const text of shown) {
                verify(text, "text item")
                tryCompare(text, "text", markup)
                compare(text.textFormat, Text.PlainText)
                compare(text.lineCount, 1)
            }
        }

        function test_empty_workspace_without_servers() {
            Fixture.seedWorkspace(false)
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null && findChild(page(), "emptyWorkspace") !== null)
            compare(findChild(findChild(page(), "emptyWorkspace"), "placeholderTitle").text, "You do not have a workspace yet")
            verify(findChild(page(), "memberPlaceholder"))
            verify(findChild(page(), "channelPlaceholder"))
        }

        function test_notification_launcher_badge_and_centre() {
            Fixture.seedNotifications(6, 2, 150)
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            const launcher = findChild(page(), "notificationLauncher")
            compare(findChild(launcher, "launcherBadge").label, "99+")
            compare(launcher.Accessible.name, "Bildirimleri aç")
            mouseClick(launcher)
            const centre = findChild(page(), "notificationCentre")
            tryCompare(centre, "opened", true)
            compare(findChild(centre.contentItem, "unreadChipText").text, "150 unread")
            const list = findChild(centre.contentItem, "notificationList")
            compare(list.count, 6)

            const expected = [
                { headline: "Deniz mentioned you", preview: "You were mentioned in a message.", context: "Mirvane Studio • #general", kind: "Mention" },
                { headline: "Arda replied to you", preview: "Agreed, let's ship it on Friday.", context: "Mirvane Studio • #general", kind: "Reply" },
                { headline: "Selin reacted to your message", kind: "Reaction" },
                { headline: "Kaan sent you a friend request", kind: "Friends", context: "Bilinmeyen sunucu" },
                { headline: "Release crew", kind: "Message", context: "Release crew" },
                { headline: "New notification", preview: "Open to see the details.", kind: "Notification" },
            ]
            for (let i = 0; i < expected.length; ++i) {
                list.currentIndex = i
                list.positionViewAtIndex(i, ListView.Contain)
                const entry = list.itemAtIndex(i)
                verify(entry, "entry " + i)
                compare(findChild(entry, "entryHeadline").text, expected[i].headline)
                compare(findChild(entry, "entryKind").text, expected[i].kind)
                if (expected[i].preview)
                    compare(findChild(entry, "entryPreview").text, expected[i].preview)
                if (expected[i].context)
                    compare(findChild(entry, "entryContext").text, expected[i].context)
            }

            list.positionViewAtIndex(0, ListView.Beginning)
            mouseClick(list.itemAtIndex(0))
            tryCompare(centre, "visible", false)
            compare(WorkspacePage.notificationCentreOpen, false)
            const calls = WorkspacePage.calls
            compare(calls.slice(calls.length - 2), ["markNotificationRead n-1", "openNotification n-1"])
        }

        // A notification arriving while the user reads further down leaves the list where it is.
        function test_arriving_notification_keeps_the_scroll_position() {
            Fixture.seedNotifications(30, 5, 5)
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            WorkspacePage.notificationCentreOpen = true
            const centre = findChild(page(), "notificationCentre")
            tryCompare(centre, "opened", true)
            const list = findChild(centre.contentItem, "notificationList")
            list.positionViewAtIndex(12, ListView.Beginning)
            const contentY = list.contentY
            verify(contentY > 0)
            const topEntry = list.itemAt(10, contentY + 1)
            verify(topEntry)
            const topId = topEntry.item.id
            Fixture.pushNotification("n-new")
            compare(list.count, 31)
            const stillTop = list.itemAt(10, list.contentY + 1)
            verify(stillTop === topEntry)
            compare(stillTop.item.id, topId)
        }

        function test_mark_all_read_needs_items_and_an_unread_count_data() {
            return [
                { tag: "items and unread", count: 3, unread: 1, total: 4, enabled: true },
                { tag: "no items, unread 4", count: 0, unread: 0, total: 4, enabled: false },
                { tag: "items, none unread", count: 3, unread: 0, total: 0, enabled: false },
            ]
        }
        function test_mark_all_read_needs_items_and_an_unread_count(data) {
            Fixture.seedNotifications(data.count, data.unread, data.total)
            Fixture.signInAs("Mira")
            tryVerify(() => page() !== null)
            WorkspacePage.notificationCentreOpen = true
            const centre = findChild(page(), "notificationCentre")
            tryCompare(centre, "opened", true)
            const markAll = findChild(centre.contentItem, "markAllRead")
            compare(markAll.enabled, data.enabled)
            compare(findChild(centre.contentItem, "centreEmpty").visible, data.count === 0)
            if (data.enabled) {
                mouseClick(markAll)
                compare(Notifications.unreadCount, 0)
                verify(centre.opened) // the panel stays open
            }
        }

        function test_turkish_texts_follow_the_language() {
            Fixture.setLanguage("tr")
            compare(findChild(signInView(), "formTitle").text, "Mirvane'e giriş yap")
            Fixture.setLanguage("en")
            compare(findChild(signInView(), "formTitle").text, "Sign in to Mirvane")
        }

        function test_reload_developer_and_source_keys_are_swallowed() {
            const guards = findChild(root, "inputGuards")
            const before = guards.swallowedCount
            // (A focused text input keeps its own Ctrl+U, delete to the start of the line.)
            root.forceActiveFocus()
            keyClick(Qt.Key_R, Qt.ControlModifier)
            keyClick(Qt.Key_F5)
            keyClick(Qt.Key_F12)
            keyClick(Qt.Key_I, Qt.ControlModifier | Qt.ShiftModifier)
            keyClick(Qt.Key_J, Qt.ControlModifier | Qt.ShiftModifier)
            keyClick(Qt.Key_U, Qt.ControlModifier)
            compare(guards.swallowedCount - before, 6)
        }
    }
}
