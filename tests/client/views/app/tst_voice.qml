import QtQuick
import QtTest
import Mirvane.Views

// The voice stage and the user panel over a voice session on a scripted room: joining
// from the stage, cards as people speak and are muted, the panel's voice buttons, badges
// and presence menu, and leaving from either.
Item {
    id: window
    width: 1280
    height: 800

    Root { id: root }

    TestCase {
        id: tc
        name: "VoiceStageAndPanel"
        when: windowShown

        function page() {
            const loader = findChild(root, "workspacePage")
            return loader && loader.item ? loader.item : null
        }
        function stage() { return page() ? findChild(page(), "voiceStage") : null }
        function panel() { return page() ? findChild(page(), "userPanel") : null }
        function named(parentItem, name) {
            const item = findChild(parentItem, name)
            verify(item, name)
            return item
        }
        function card(userId) { return findChild(stage(), "participantCard-" + userId) }
        function joinLounge() {
            WorkspacePage.selectChannel("c-3")
            tryVerify(() => stage() !== null)
            const join = named(stage(), "stageJoinButton")
            tryVerify(() => join.visible)
            mouseClick(join)
            tryCompare(Voice, "activeChannelId", "c-3")
            tryCompare(Voice, "connecting", false)
        }

        function init() {
            Fixture.resetVoice()
            Fixture.holdPresence = false
            Fixture.setLanguage("en")
            Fixture.seedWorkspace(true)
            HubStatus.setStatus("connected")
            Fixture.setLatency(42)
            PresencePreference.setPreference("online")
            Fixture.signInAs("Mira Kaya")
            tryVerify(() => page() !== null)
        }
        function cleanup() {
            Fixture.releasePresence()
            Fixture.resetVoice()
            if (Auth.isAuthenticated)
                Auth.requestLogout()
            tryCompare(root, "stageView", "signIn")
        }

        function test_stage_before_joining() {
            WorkspacePage.selectChannel("c-3")
            tryVerify(() => stage() !== null)
            compare(named(stage(), "stageTitle").text, "Lounge")
            // No topic: the server's focus text.
            compare(named(stage(), "stageSubtitle").text, WorkspacePage.focusText)
            compare(named(stage(), "stageChip").text, "Waiting stage")
            compare(named(stage(), "statusChip").text, "Ready")
            compare(named(stage(), "participantsNote").text, "Join the channel to see who is here.")
            compare(named(stage(), "emptyTitle").text, "Stage is ready")
            compare(named(stage(), "emptyBody").text, "Join the channel to start talking.")
            verify(!named(stage(), "stageLeaveButton").visible)
            verify(!named(stage(), "controlsCard").visible)
            // The panel: no voice buttons, the voice badge says "not connected".
            verify(!named(panel(), "voiceButtons").visible)
            compare(named(panel(), "voiceBadge").tip, "Ses sunucusu • bağlı değil")
            compare(named(panel(), "presenceText").text, "Online")
        }

        function test_join_from_the_stage_shows_everyone() {
            joinLounge()
            compare(named(stage(), "stageChip").text, "Live stage")
            compare(named(stage(), "statusChip").text, "Connected")
            verify(named(stage(), "stageLeaveButton").visible)
            verify(named(stage(), "controlsCard").visible)
            // Ann came with the join reply, the user is in the room.
            tryVerify(() => card("u-ann") !== null && card("u-mira") !== null)
            compare(named(stage(), "participantsNote").text, "2 connected")
            verify(!named(stage(), "emptyStage").visible)

            Fixture.roomJoin("u-deniz", "Deniz")
            tryVerify(() => card("u-deniz") !== null)
            compare(named(stage(), "participantsNote").text, "3 connected")

            // Ann speaks: ring and state; muted for me she is not shown as speaking.
            Fixture.roomSpeakers(["u-ann"])
            tryCompare(named(card("u-ann"), "speakingRing"), "visible", true)
            compare(named(card("u-ann"), "participantState").text, "Speaking")
            Fixture.muteLocally("u-ann", true)
            tryCompare(named(card("u-ann"), "speakingRing"), "visible", false)
            compare(named(card("u-ann"), "participantState").text, "Muted for you")
            verify(named(card("u-ann"), "mark-micOff").visible)

            // The panel shows the place and the voice quality.
            compare(named(panel(), "presenceText").text, "Mirvane Studio / Lounge")
            Fixture.roomQuality("Excellent")
            tryCompare(named(panel(), "voiceBadge"), "tip", "Ses sunucusu • çok iyi")
            Fixture.roomQuality("Lost")
            tryCompare(named(panel(), "voiceBadge"), "tip", "Ses sunucusu • bağlantı koptu")
            compare(named(panel(), "voiceBadge").tone, "offline")
        }

        function test_panel_voice_buttons() {
            joinLounge()
            const buttons = named(panel(), "voiceButtons")
            verify(buttons.visible)
            // The panel's row grows with the session's buttons: click once it is laid out.
            tryVerify(() => !isPolishScheduled(named(panel(), "panelRow")))
            const mute = named(buttons, "muteButton")
            const deafen = named(buttons, "deafenButton")
            compare(mute.label, "Mikrofonu kapat")
            compare(deafen.label, "Sesi kapat")

            mouseClick(mute)
            tryCompare(Voice, "isMuted", true)
            compare(mute.label, "Mikrofonu aç")
            verify(mute.checked)
            tryVerify(() => card("u-mira") && findChild(card("u-mira"), "mark-micOff").visible)

            // From the keyboard: deafen marks the own card and the button.
            deafen.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(Voice, "isDeafened", true)
            compare(deafen.label, "Sesi aç")
            tryVerify(() => findChild(card("u-mira"), "mark-headphonesOff").visible)
            keyClick(Qt.Key_Return)
            tryCompare(Voice, "isDeafened", false)

            mouseClick(named(buttons, "leaveVoiceButton"))
            tryCompare(Voice, "activeScope", "")
            verify(!buttons.visible)
            // Leaving from the panel keeps the stage on screen, ready to join again.
            tryCompare(named(stage(), "stageChip"), "text", "Waiting stage")
        }

        function test_leave_from_the_stage_goes_back_to_text() {
            joinLounge()
            mouseClick(named(stage(), "stageLeaveButton"))
            tryCompare(Voice, "activeScope", "")
            verify(WorkspacePage.calls.indexOf("leaveStage") >= 0)
            compare(Workspace.activeChannelId, "c-1")
            tryVerify(() => stage() === null)
            verify(Fixture.voiceCalls().indexOf("POST /channels/c-3/voice/leave") >= 0)
        }

        function test_hub_badge_follows_latency_data() {
            return [
                { tag: "80 ms", status: "connected", latency: 80, bars: 4, tip: "Ping • 80 ms" },
                { tag: "221 ms", status: "connected", latency: 221, bars: 1, tip: "Ping • 221 ms" },
                { tag: "unknown", status: "connected", latency: null, bars: 3, tip: "Ping" },
                { tag: "connecting", status: "connecting", latency: 20, bars: 0, tip: "Ping • bağlanıyor" },
                { tag: "down", status: "disconnected", latency: 20, bars: 4, tip: "Ping • bağlantı yok" }
            ]
        }
        function test_hub_badge_follows_latency(data) {
            HubStatus.setStatus(data.status)
            Fixture.setLatency(data.latency)
            const badge = named(panel(), "hubBadge")
            compare(badge.tip, data.tip)
            compare(badge.bars, data.bars)
            // Shown presence: offline while the hub is down.
            compare(named(panel(), "presenceText").text, data.status === "disconnected" ? "Offline" : "Online")
        }

        function test_presence_menu_saves_and_marks() {
            Fixture.holdPresence = true
            const button = named(panel(), "presenceButton")
            mouseClick(button)
            const menu = named(button, "presenceMenu")
            tryCompare(menu, "opened", true)
            const dnd = named(menu.contentItem, "presence-dnd")
            verify(named(menu.contentItem, "presence-online").checked)
            compare(dnd.text, "Meşgul")
            mouseClick(dnd)
            tryCompare(menu, "opened", false)
            compare(Fixture.presenceCalls(), ["dnd"])
            compare(named(panel(), "presenceText").text, "Kaydediliyor...")
            Fixture.releasePresence()
            tryCompare(named(panel(), "presenceText"), "text", "Do not disturb")
            // The mark follows the stored preference, also after a click.
            mouseClick(button)
            tryCompare(menu, "opened", true)
            verify(dnd.checked)
            verify(!named(menu.contentItem, "presence-online").checked)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false)
        }

        function test_turkish_stage() {
            Fixture.setLanguage("tr")
            WorkspacePage.selectChannel("c-3")
            tryVerify(() => stage() !== null)
            compare(named(stage(), "stageChip").text, "Bekleyen sahne")
            compare(named(stage(), "stageJoinButton").shownText, "Kanala katıl")
            // The panel's texts are fixed Turkish in both languages.
            compare(named(panel(), "presenceText").text, "Çevrim içi")
        }
    }
}
