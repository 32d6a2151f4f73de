import QtQuick
import QtTest
import Mirvane.Views

// Streams from the user panel and the stream settings dialog over a voice session on a
// scripted room: the panel's buttons and titles, the dialog's enabled rules, starting
// into the share view, a quality change restarting quietly, and ending the stream.
Item {
    id: window
    width: 1280
    height: 800

    Root { id: root }

    TestCase {
        id: tc
        name: "ScreenShare"
        when: windowShown

        function page() {
            const loader = findChild(root, "workspacePage")
            return loader && loader.item ? loader.item : null
        }
        function panel() { return page() ? findChild(page(), "userPanel") : null }
        function dialog() { return page() ? findChild(page(), "screenShareDialog") : null }
        function named(parentItem, name) {
            const item = findChild(parentItem, name)
            verify(item, name)
            return item
        }
        function toastTypes() { return Toasts.toasts.map(t => t.type + ":" + t.message) }
        function joinLounge() {
            WorkspacePage.selectChannel("c-3")
            tryVerify(() => findChild(page(), "stageJoinButton") !== null)
            mouseClick(findChild(page(), "stageJoinButton"))
            tryCompare(Voice, "activeChannelId", "c-3")
            tryCompare(Voice, "connecting", false)
        }
        function openDialog() {
            // The panel's row grows with the stream buttons: click once it is laid out.
            tryVerify(() => !isPolishScheduled(named(panel(), "panelRow")) && !isPolishScheduled(named(panel(), "screenShareButtons")))
            mouseClick(named(panel(), "screenShareButton"))
            tryCompare(dialog(), "opened", true)
        }

        function init() {
            Fixture.resetVoice()
            Fixture.setLanguage("en")
            Fixture.seedWorkspace(true)
            HubStatus.setStatus("connected")
            Fixture.signInAs("Mira Kaya")
            tryVerify(() => page() !== null)
        }
        function cleanup() {
            if (dialog() && dialog().opened)
                dialog().close()
            Fixture.resetVoice()
            if (Auth.isAuthenticated)
                Auth.requestLogout()
            tryCompare(root, "stageView", "signIn")
        }

        function test_panel_buttons_only_in_a_channel_session() {
            verify(!named(panel(), "screenShareButtons").visible)
            Fixture.enterConversationVoice()
            verify(!named(panel(), "screenShareButtons").visible)
            Fixture.resetVoice()
            joinLounge()
            const share = named(panel(), "screenShareButton")
            verify(share.visible && share.enabled && !share.checked)
            compare(share.label, "Ekran paylaşımı")
            compare(share.toolTipText, "Ekran paylaşımı başlat")
            verify(!named(panel(), "screenShareStopButton").visible)
            Fixture.setShareAllowed(false)
            verify(!share.enabled)
            compare(share.toolTipText, "Bu kanalda yayın açma iznin yok")
        }

        function test_dialog_enabled_rules() {
            joinLounge()
            openDialog()
            const start = named(dialog(), "screenShareStart")
            verify(start.visible && start.enabled)
            verify(!named(dialog(), "screenShareChangeSource").visible)
            compare(named(dialog(), "screenShareStatus").text, "Connected to Lounge")
            compare(named(dialog(), "screenShareStatusChip").text, "Ready")
            compare(named(dialog(), "screenShareProfile").text, "Quality: 1080p • 30 FPS")
            compare(named(dialog(), "screenShareAudioLine").text, "Only the picture will be shared.")
            verify(!named(dialog(), "screenShareNoPermission").visible)
            Fixture.setShareAllowed(false)
            verify(!start.enabled)
            verify(named(dialog(), "screenShareNoPermission").visible)
            Fixture.setShareAllowed(true)
            verify(start.enabled)
        }

        function test_start_change_and_end() {
            // Open fault: while live, the settings dialog opened from the panel closes again
            // at once, so the live half of this flow cannot run yet.
            joinLounge()
            openDialog()
            mouseClick(named(dialog(), "screenShareStart"))
            // Started: the dialog closes and the own stream fills the centre.
            // Closed for good (its closing transition over: a popup does not reopen during it).
            tryCompare(dialog(), "visible", false)
            tryVerify(() => findChild(page(), "screenShareView") !== null)
            compare(named(page(), "shareTitle").text, "You are live")
            compare(toastTypes().filter(t => t === "success:Your stream has started.").length, 1)
            const share = named(panel(), "screenShareButton")
            verify(share.checked)
            compare(share.toolTipText, "Yayın ayarlarını aç")
            verify(named(panel(), "screenShareStopButton").visible)

            // Live: a new frame rate restarts quietly with the new choices.
            openDialog()
            compare(named(dialog(), "screenShareStatusChip").text, "Live")
            verify(named(dialog(), "screenShareChangeSource").enabled)
            verify(named(dialog(), "screenShareEnd").enabled)
            // Repeater rows are not QObject children of the dialog: look in the row itself.
            const rates = named(dialog(), "frameRateChoices").children
            const sixty = Array.from(rates).find(c => c.objectName === "frameRate-60")
            verify(sixty, "frameRate-60")
            mouseClick(sixty)
            tryVerify(() => Fixture.roomCalls().indexOf("share on  1920x1080@60 motion audio=0 max=8000000@60") >= 0)
            compare(toastTypes().filter(t => t === "success:Your stream has started.").length, 1)
            verify(toastTypes().indexOf("info:The stream ended.") < 0)
            dialog().close()
            tryCompare(dialog(), "visible", false)

            mouseClick(named(panel(), "screenShareStopButton"))
            tryVerify(() => VoiceSession.screenShare.sharing === false)
            tryVerify(() => findChild(page(), "voiceStage") !== null)
            verify(toastTypes().indexOf("info:The stream ended.") >= 0)
        }
    }
}
