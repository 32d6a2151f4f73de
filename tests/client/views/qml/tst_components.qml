import QtQuick
import QtTest
import Mirvane.Views

Item {
    id: root
    width: 800
    height: 600

    MvButton { id: button; x: 20; y: 20; text: "Sign in"; busyText: "Signing in…" }
    SignalSpy { id: buttonClicks; target: button; signalName: "clicked" }

    MvBadge { id: badge }
    MvTextField { id: field; x: 20; y: 80; width: 300; label: "Email" }
    MvAvatar { id: avatar; x: 20; y: 200; name: "ada"; userId: "u1" }

    MvDialog {
        id: dialog
        title: "Leave?"
        width: 300
        height: 200
    }
    SignalSpy { id: dialogClosed; target: dialog; signalName: "closed" }

    MvMenu {
        id: menu
        x: 400; y: 100
        MvMenuItem { id: firstItem; text: "Copy" }
        MvMenuItem { text: "Delete"; destructive: true }
    }
    SignalSpy { id: itemTriggered; target: firstItem; signalName: "triggered" }

    MvChip { id: chip; x: 20; y: 300; text: "design"; removable: true }
    SignalSpy { id: chipRemoved; target: chip; signalName: "removeRequested" }

    TitleButton { id: titleButton; x: 200; y: 300; height: 36; label: "Close"; glyph: "close" }
    SignalSpy { id: titleClicks; target: titleButton; signalName: "clicked" }

    MvToast { id: toast; x: 20; y: 400; text: "Saved"; kind: "success" }
    SignalSpy { id: toastDismissed; target: toast; signalName: "dismissRequested" }

    MvText { id: markup; text: "<img src=\"file:///etc/hosts\"><h1>x</h1>" }
    MvText { id: literal; text: markup.text; textFormat: Text.PlainText }

    TestCase {
        name: "Components"
        when: windowShown

        function init() {
            buttonClicks.clear()
            button.busy = false
            button.enabled = true
            dialog.dismissible = true
            dialogClosed.clear()
            itemTriggered.clear()
        }

        function test_button_activates_by_click_and_keys() {
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            compare(buttonClicks.count, 4)
            compare(button.Accessible.name, "Sign in")
        }

        function test_busy_button_shows_busy_text_and_ignores_input() {
            button.busy = true
            compare(findChild(button, "buttonText").text, "Signing in…")
            compare(button.Accessible.name, "Signing in…")
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(buttonClicks.count, 0)

            button.busy = false
            compare(findChild(button, "buttonText").text, "Sign in")
            mouseClick(button)
            compare(buttonClicks.count, 1)
        }

        function test_disabled_button_ignores_input() {
            button.enabled = false
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(buttonClicks.count, 0)
        }

        function test_badge_data() {
            return [
                { tag: "zero hides", count: 0, visible: false, text: "0" },
                { tag: "negative hides", count: -3, visible: false, text: "-3" },
                { tag: "one", count: 1, visible: true, text: "1" },
                { tag: "99 stays", count: 99, visible: true, text: "99" },
                { tag: "100 caps", count: 100, visible: true, text: "99+" },
                { tag: "large caps", count: 12345, visible: true, text: "99+" }
            ]
        }
        function test_badge(data) {
            badge.count = data.count
            compare(badge.visible, data.visible)
            if (data.visible)
                compare(findChild(badge, "badgeText").text, data.text)
        }

        function test_text_field_error_shown_and_cleared() {
            const message = findChild(field, "errorText")
            verify(!message.parent.visible)
            field.errorText = "Enter a valid email address."
            verify(message.parent.visible)
            compare(message.text, "Enter a valid email address.")
            compare(findChild(field, "input").Accessible.description, "Enter a valid email address.")
            field.errorText = ""
            verify(!message.parent.visible)
        }

        function test_text_field_takes_typing_and_reports_accept() {
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"accepted\" }", root)
            spy.target = field
            field.forceActiveFocus()
            field.text = ""
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(field.text, "a")
            compare(spy.count, 1)
        }

        function openDialog() {
            dialog.open()
            tryVerify(() => dialog.opened)
        }

        function test_dialog_stays_open_on_click_inside() {
            openDialog()
            mouseClick(dialog.contentItem, 5, 5)
            verify(dialog.visible)
            dialog.close()
            tryVerify(() => !dialog.visible)
        }

        function test_dialog_closes_on_backdrop_click() {
            openDialog()
            mouseClick(root, 5, 5)
            tryVerify(() => !dialog.visible)
            compare(dialogClosed.count, 1)
        }

        function test_dialog_closes_on_escape() {
            openDialog()
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
        }

        function test_undismissible_dialog_stays() {
            dialog.dismissible = false
            openDialog()
            mouseClick(root, 5, 5)
            keyClick(Qt.Key_Escape)
            wait(50)
            verify(dialog.visible)
            dialog.close()
            tryVerify(() => !dialog.visible)
        }

        function openMenu() {
            menu.open()
            tryVerify(() => menu.opened)
        }

        function test_menu_closes_on_outside_press() {
            openMenu()
            mousePress(root, 5, 500)
            mouseRelease(root, 5, 500)
            tryVerify(() => !menu.visible)
        }

        function test_menu_closes_on_escape() {
            openMenu()
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
        }

        function test_menu_item_by_keyboard_triggers_and_closes() {
            openMenu()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(itemTriggered.count, 1)
            tryVerify(() => !menu.visible)
        }

        function test_avatar_initials_data() {
            return [
                { tag: "lower case", name: "ada", initials: "A" },
                { tag: "leading space", name: "  zoë", initials: "Z" },
                { tag: "non-latin", name: "çağrı", initials: "Ç" },
                { tag: "surrogate pair", name: "😀 smile", initials: "😀" },
                { tag: "empty", name: "", initials: "?" }
            ]
        }
        function test_avatar_initials(data) {
            avatar.source = ""
            avatar.name = data.name
            compare(findChild(avatar, "initials").text, data.initials)
            verify(!avatar.showingImage)
        }

        function test_avatar_falls_back_when_image_fails() {
            avatar.name = "ada"
            avatar.source = "qrc:/Mirvane/Views/assets/missing.png"
            tryVerify(() => findChild(avatar, "avatarImage").status === Image.Error)
            verify(!avatar.showingImage)
            verify(findChild(avatar, "initials").parent.visible)
        }

        function test_avatar_shows_image_when_it_loads() {
            avatar.source = "qrc:/Mirvane/Views/assets/icon.svg"
            tryVerify(() => avatar.showingImage)
            verify(!findChild(avatar, "initials").parent.visible)
            avatar.source = ""
        }

        function test_avatar_colour_is_stable_per_id() {
            compare(Theme.avatarColor("u1"), Theme.avatarColor("u1"))
            verify(Theme.avatarPalette.indexOf(Theme.avatarColor("")) >= 0)
        }

        function test_presence_display_data() {
            return [
                { tag: "online", value: "online", colour: "#7bd3ff", key: "presence.online" },
                { tag: "idle", value: "idle", colour: "#f6c760", key: "presence.idle" },
                { tag: "dnd", value: "dnd", colour: "#ff8f8f", key: "presence.dnd" },
                { tag: "offline", value: "offline", colour: "#8e97ab", key: "presence.offline" },
                { tag: "unknown", value: "invisible", colour: "#8e97ab", key: "presence.offline" },
                { tag: "empty", value: "", colour: "#8e97ab", key: "presence.offline" },
                { tag: "undefined", value: undefined, colour: "#8e97ab", key: "presence.offline" }
            ]
        }
        function test_presence_display(data) {
            verify(Qt.colorEqual(Theme.presenceColor(data.value), data.colour))
            compare(Theme.presenceLabelKey(data.value), data.key)
        }

        function test_chip_toggles_and_removes_by_keyboard() {
            chip.checkable = true
            chip.checked = false
            chip.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(chip.checked)
            keyClick(Qt.Key_Space)
            verify(!chip.checked)
            keyClick(Qt.Key_Delete)
            keyClick(Qt.Key_Backspace)
            compare(chipRemoved.count, 2)
            chip.removable = false
            keyClick(Qt.Key_Delete)
            compare(chipRemoved.count, 2)
        }

        function test_title_button_works_from_keyboard() {
            titleButton.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(titleClicks.count, 2)
        }

        function test_toast_dismisses_by_click_and_keys() {
            compare(findChild(toast, "toastGlyph").text, "OK")
            mouseClick(findChild(toast, "toastArea"))
            toast.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(toastDismissed.count, 3)
        }

        // Service text with tags shows its characters; it is never drawn as markup.
        function test_text_is_plain_by_default() {
            compare(markup.textFormat, Text.PlainText)
            compare(markup.contentWidth, literal.contentWidth)
            compare(markup.lineCount, 1)
        }
    }
}
