// The voice session as the views see it, over the real stores: cards with the local
// mute rule and the avatar fallbacks, the place label, the voice badge and server mute,
// and the user panel's presence saving state.
#include "client/views/user_panel_state.h"
#include "client/views/voice_session_view.h"

#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/conversation_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/settings_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/voice/scripted_room.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Builds a participant record as the voice store takes it. An empty avatar is stored as JSON null
// rather than an empty string, so the view's avatar fallbacks see no avatar at all.
QJsonObject participant(const QString &id, const QString &name, bool muted = false, bool speaking = false,
                        const QString &avatar = {})
{
    return {{QStringLiteral("userId"), id},         {QStringLiteral("displayName"), name},
            {QStringLiteral("avatarUrl"), avatar.isEmpty() ? QJsonValue() : QJsonValue(avatar)},
            {QStringLiteral("isMuted"), muted},    {QStringLiteral("isSpeaking"), speaking}};
}

// Server s1 ("Studio") with voice channel v1 ("Lounge"), the signed-in user "me".
struct Rig {
    // Three separate key-value storages are passed to SessionTokens, and storage is also shared
    // with AuthStore.
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    VoiceStore voice;
    WorkspaceStore workspace;
    SettingsStore settings{nullptr};
    ConversationStore conversations;
    QStringList actions;
    // The view is declared after every store it references, so member initialization order
    // guarantees they exist when it is built. recordingActions() runs in this initializer and
    // captures this to append to actions, which is declared earlier and is therefore already
    // constructed.
    VoiceSessionView view{{voice, workspace, settings, conversations, auth}, recordingActions()};

    // Signs in as "me" with an own avatar and adds server s1 with its single voice channel v1.
    // Each test then chooses an active channel or conversation itself.
    Rig()
    {
        auth.setAuth(QJsonObject{{QStringLiteral("id"), QStringLiteral("me")},
                                 {QStringLiteral("username"), QStringLiteral("me")},
                                 {QStringLiteral("avatarUrl"), QStringLiteral("https://a/me.png")}},
                     QStringLiteral("access"), QStringLiteral("refresh"));
        workspace.setServers({QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}, {QStringLiteral("name"), QStringLiteral("Studio")}}});
        workspace.setChannels(QStringLiteral("s1"),
                              {QJsonObject{{QStringLiteral("id"), QStringLiteral("v1")},
                                           {QStringLiteral("name"), QStringLiteral("Lounge")},
                                           {QStringLiteral("type"), QStringLiteral("voice")}}});
    }

    // Each callback only appends a tag to actions, so a test sees which view calls reached the
    // actions and in what order. join also records its id.
    VoiceSessionActions recordingActions()
    {
        VoiceSessionActions a;
        a.toggleMute = [this] { actions << QStringLiteral("mute"); };
        a.toggleDeafen = [this] { actions << QStringLiteral("deafen"); };
        a.leave = [this] { actions << QStringLiteral("leave"); };
        a.leaveStage = [this] { actions << QStringLiteral("leaveStage"); };
        a.join = [this](const QString &id) { actions << QStringLiteral("join ") + id; };
        return a;
    }

    // Returns the first card with the given userId, or an empty object when there is none. Reading
    // a field of a missing card then gives false or an empty string instead of failing.
    QJsonObject card(const QString &userId)
    {
        for (const QJsonObject &card : view.participants()->records()) {
            if (card.value(QStringLiteral("userId")).toString() == userId)
                return card;
        }
        return {};
    }
};

} // namespace

// Holds a presence change in flight until the test opens it (a public signal: QCoro's
// waits on Qt's private-signal tag bind a null reference).
class Gate : public QObject {
    Q_OBJECT
signals:
    // One emit resumes every coroutine awaiting this signal. In presenceSaving, a single emit
    // releases both pending changes together.
    void opened();
};

// Each test except presenceSaving builds its own Rig, so no store state carries over between
// tests.
class TestVoiceSessionView : public QObject {
    Q_OBJECT
private slots:
    // A locally muted participant who speaks is not shown as speaking; oneself never
    // counts as locally muted, and local mute follows the setting as it changes.
    void localMuteRuleOnCards()
    {
        Rig rig;
        rig.voice.setActiveChannel(QStringLiteral("v1"));
        rig.voice.setParticipants({participant(QStringLiteral("me"), QStringLiteral("Me"), false, true),
                                   participant(QStringLiteral("ann"), QStringLiteral("Ann"), false, true)});
        // With no local-mute setting yet, Ann's speaking flag passes straight through to her card.
        QCOMPARE(rig.card(QStringLiteral("ann")).value(QStringLiteral("speaking")).toBool(), true);

        // Local mute is keyed by server and user. It takes effect here under s1 because the active
        // channel v1 belongs to s1.
        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("ann"), true);
        // Oneself is muted locally as well, only to show that the setting is ignored on the own
        // card.
        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("me"), true);
        const QJsonObject ann = rig.card(QStringLiteral("ann"));
        QCOMPARE(ann.value(QStringLiteral("speaking")).toBool(), false);
        QCOMPARE(ann.value(QStringLiteral("locallyMuted")).toBool(), true);
        QCOMPARE(ann.value(QStringLiteral("stateKey")).toString(), QStringLiteral("voice.view.stateLocallyMuted"));
        const QJsonObject me = rig.card(QStringLiteral("me"));
        QCOMPARE(me.value(QStringLiteral("speaking")).toBool(), true);
        QCOMPARE(me.value(QStringLiteral("locallyMuted")).toBool(), false);
        QCOMPARE(me.value(QStringLiteral("isSelf")).toBool(), true);

        // Deafen and the connection are known for oneself only.
        rig.voice.setDeafened(true);
        // Quality "poor" shows up on the own card, while Ann's card reports an empty connection
        // quality.
        rig.voice.setConnectionQuality(QStringLiteral("poor"));
        QCOMPARE(rig.card(QStringLiteral("me")).value(QStringLiteral("isDeafened")).toBool(), true);
        QCOMPARE(rig.card(QStringLiteral("me")).value(QStringLiteral("connectionQuality")).toString(), QStringLiteral("poor"));
        QCOMPARE(rig.card(QStringLiteral("ann")).value(QStringLiteral("isDeafened")).toBool(), false);
        QCOMPARE(rig.card(QStringLiteral("ann")).value(QStringLiteral("connectionQuality")).toString(), QString());
    }

    // In a conversation nobody is locally muted, whatever the server settings say.
    void noLocalMuteInConversations()
    {
        Rig rig;
        // The setting exists before the session starts, yet a conversation session (d1) has no
        // server for it to apply to, so Ann is still shown as speaking.
        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("ann"), true);
        rig.voice.setActiveConversation(QStringLiteral("d1"));
        rig.voice.setParticipants({participant(QStringLiteral("ann"), QStringLiteral("Ann"), false, true)});
        QCOMPARE(rig.card(QStringLiteral("ann")).value(QStringLiteral("speaking")).toBool(), true);
    }

    // The participant's avatar, else the member's, else (for oneself) the own one; order
    // as the session has it, one card per user.
    void avatarsAndOrder()
    {
        Rig rig;
        // Only bob has a member entry with an avatar. It is used because his participant record
        // has none.
        rig.workspace.setMembers(QStringLiteral("s1"),
                                 {QJsonObject{{QStringLiteral("userId"), QStringLiteral("bob")},
                                              {QStringLiteral("avatarUrl"), QStringLiteral("https://a/bob-member.png")}}});
        rig.voice.setActiveChannel(QStringLiteral("v1"));
        // "ann" appears twice and only her first record becomes a card, so the avatar given there
        // is the one kept. cem has neither a participant nor a member avatar.
        rig.voice.setParticipants({participant(QStringLiteral("cem"), QStringLiteral("cem")),
                                   participant(QStringLiteral("ann"), QStringLiteral("Ann"), false, false, QStringLiteral("https://a/ann.png")),
                                   participant(QStringLiteral("bob"), QStringLiteral("Bob")),
                                   participant(QStringLiteral("me"), QStringLiteral("Me")),
                                   participant(QStringLiteral("ann"), QStringLiteral("Ann again"))});
        QStringList order;
        for (const QJsonObject &card : rig.view.participants()->records())
            order << card.value(QStringLiteral("userId")).toString();
        // The order follows the participant list as given, not name order and not self first.
        QCOMPARE(order, (QStringList{"cem", "ann", "bob", "me"}));
        QCOMPARE(rig.card(QStringLiteral("ann")).value(QStringLiteral("avatarUrl")).toString(), QStringLiteral("https://a/ann.png"));
        QCOMPARE(rig.card(QStringLiteral("bob")).value(QStringLiteral("avatarUrl")).toString(), QStringLiteral("https://a/bob-member.png"));
        // Neither the participant record nor a member entry gives "me" an avatar, so the avatar
        // from the signed-in account set in Rig is used.
        QCOMPARE(rig.card(QStringLiteral("me")).value(QStringLiteral("avatarUrl")).toString(), QStringLiteral("https://a/me.png"));
        QCOMPARE(rig.card(QStringLiteral("cem")).value(QStringLiteral("avatarUrl")).toString(), QString());
        // The initial comes from the display name "cem", uppercased.
        QCOMPARE(rig.card(QStringLiteral("cem")).value(QStringLiteral("initial")).toString(), QStringLiteral("C"));
    }

    void placeLabel()
    {
        Rig rig;
        // Without a session, the label is empty and inSession is false.
        QCOMPARE(rig.view.placeLabel(), QString());
        QCOMPARE(rig.view.inSession(), false);
        rig.voice.setActiveChannel(QStringLiteral("v1"));
        // A channel session is labelled as the server name and the channel name, joined by " / ".
        QCOMPARE(rig.view.placeLabel(), QStringLiteral("Studio / Lounge"));
        QCOMPARE(rig.view.inSession(), true);
        // The server left the list but its channels are still known: the channel alone.
        rig.workspace.setServers({});
        QCOMPARE(rig.view.placeLabel(), QStringLiteral("Lounge"));

        // The group's name is null and it has four members, so its label is built from the first
        // three display names, following the conversationLabel rule.
        rig.conversations.setConversationSummaries(
            {QJsonObject{{QStringLiteral("id"), QStringLiteral("g1")},
                         {QStringLiteral("type"), QStringLiteral("group")},
                         {QStringLiteral("name"), QJsonValue::Null},
                         {QStringLiteral("members"),
                          QJsonArray{QJsonObject{{QStringLiteral("displayName"), QStringLiteral("A")}},
                                     QJsonObject{{QStringLiteral("displayName"), QStringLiteral("B")}},
                                     QJsonObject{{QStringLiteral("displayName"), QStringLiteral("C")}},
                                     QJsonObject{{QStringLiteral("displayName"), QStringLiteral("D")}}}}}});
        // Switching from the channel to the conversation replaces the channel label entirely.
        rig.voice.setActiveConversation(QStringLiteral("g1"));
        QCOMPARE(rig.view.placeLabel(), QStringLiteral("A, B, C"));
        // The spy is attached after the switch, so it counts only the rename below.
        QSignalSpy changed(&rig.view, &VoiceSessionView::placeLabelChanged);
        // The summary is fetched by id, renamed and upserted. The label is expected trimmed to
        // "Crew", with exactly one change signal for the rename.
        QJsonObject renamed = rig.conversations.summaries().value(QStringLiteral("g1"));
        renamed.insert(QStringLiteral("name"), QStringLiteral(" Crew "));
        rig.conversations.upsertConversationSummary(renamed);
        QCOMPARE(rig.view.placeLabel(), QStringLiteral("Crew"));
        QCOMPARE(changed.count(), 1);
    }

    // The voice badge follows the session; server mute is the own member's in the
    // session's server.
    void badgeAndServerMute()
    {
        Rig rig;
        // Before any session, the badge carries the no-session text.
        QCOMPARE(rig.view.voiceBadge().value(QStringLiteral("text")).toString(), QStringLiteral("Ses sunucusu • bağlı değil"));
        rig.voice.setActiveChannel(QStringLiteral("v1"));
        rig.voice.setConnecting(true);
        // While connecting, the badge shows zero bars whatever the quality.
        QCOMPARE(rig.view.voiceBadge().value(QStringLiteral("bars")).toInt(), 0);
        rig.voice.setConnecting(false);
        rig.voice.setConnectionQuality(QStringLiteral("lost"));
        QCOMPARE(rig.view.voiceBadge().value(QStringLiteral("tone")).toString(), QStringLiteral("offline"));
        // A lost connection keeps four bars and switches only the tone to offline.
        QCOMPARE(rig.view.voiceBadge().value(QStringLiteral("bars")).toInt(), 4);

        // There is no member record for "me" in s1 yet, so server mute reads false.
        QCOMPARE(rig.view.serverMuted(), false);
        rig.workspace.setMembers(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("userId"), QStringLiteral("me")},
                                                                    {QStringLiteral("isMuted"), true}}});
        // The own member record in the session's server (s1) now carries isMuted, and the view
        // reflects it.
        QCOMPARE(rig.view.serverMuted(), true);
        // Clearing the channel ends the session, so there is no server to read a mute from.
        rig.voice.setActiveChannel(QString());
        QCOMPARE(rig.view.serverMuted(), false);
    }

    void actionsGoThrough()
    {
        Rig rig;
        rig.view.toggleMute();
        rig.view.toggleDeafen();
        rig.view.leaveStage();
        rig.view.leave();
        // An empty id never reaches the join action, so only "join v1" is recorded.
        rig.view.join(QString()); // nothing to join
        rig.view.join(QStringLiteral("v1"));
        // The recorded order must equal the call order, with one entry per accepted call.
        QCOMPARE(rig.actions, (QStringList{"mute", "deafen", "leaveStage", "leave", "join v1"}));
    }

    // "Saving" lasts until the last change in flight is done; other values are ignored;
    // a panel that goes away mid-change is not touched afterwards.
    void presenceSaving()
    {
        HubStatusStore hub;
        PresencePreferenceStore preference(nullptr);
        Gate gate;
        QStringList applied;
        // Records the value, then suspends until the gate opens, keeping that change in flight.
        // The value is taken by value, so the coroutine frame holds its own copy across the
        // suspension.
        auto apply = [&](QString value) -> QCoro::Task<void> {
            applied << value;
            co_await qCoro(&gate, &Gate::opened);
        };
        auto panel = std::make_unique<UserPanelState>(hub, preference, apply);
        // The hub is not connected, so presence is shown as offline whatever the preference says.
        QCOMPARE(panel->shownPresence(), QStringLiteral("offline"));
        QCOMPARE(panel->hubBadge().value(QStringLiteral("text")).toString(), QStringLiteral("Ping • bağlantı yok"));
        // Once connected and with no preference set, presence is shown as online.
        hub.setStatus(QStringLiteral("connected"));
        QCOMPARE(panel->shownPresence(), QStringLiteral("online"));
        // A set preference overrides the default online.
        preference.setPreference(QStringLiteral("idle"));
        QCOMPARE(panel->shownPresence(), QStringLiteral("idle"));
        hub.setLatency(81);
        // A latency of 81 ms is just past the 80 ms limit, giving three bars as in the hubBadge
        // table.
        QCOMPARE(panel->hubBadge().value(QStringLiteral("bars")).toInt(), 3);

        // "away" is not accepted: apply is never called, and saving stays false, as the applied
        // list below confirms.
        panel->choosePresence(QStringLiteral("away"));
        QCOMPARE(panel->presenceSaving(), false);
        panel->choosePresence(QStringLiteral("idle"));
        // Two changes are now in flight at once, and saving stays true while any of them is
        // pending.
        panel->choosePresence(QStringLiteral("dnd"));
        QCOMPARE(panel->presenceSaving(), true);
        QCOMPARE(applied, (QStringList{"idle", "dnd"}));
        emit gate.opened();
        // The single emit resumes both changes. QTRY_COMPARE spins the event loop until the last
        // one finishes and saving turns false.
        QTRY_COMPARE(panel->presenceSaving(), false);

        // A third change goes in flight, and then the panel is destroyed before it finishes.
        panel->choosePresence(QStringLiteral("offline"));
        QCOMPARE(panel->presenceSaving(), true);
        panel.reset();
        emit gate.opened();
        // Waiting lets the resumed coroutine run to its end, so any access to the destroyed panel
        // would surface here. applied already holds "offline" because it was recorded before the
        // suspension.
        QTest::qWait(10);
        QCOMPARE(applied.size(), 3);
    }

    // The stream state the dialog, the share view and the user panel read.
    void screenShareState_data()
    {
        // Each row names the keys it expects. Only those keys are checked, so most rows list just
        // what differs from the "ready" case.
        QTest::addColumn<QString>("setup"); // space-separated changes to a live-capable channel session
        QTest::addColumn<QVariantMap>("expected");
        // Builds a QVariantMap from C-string keys and values. The const char* values become string
        // QVariants, so they compare against the view's string fields.
        const auto m = [](std::initializer_list<std::pair<const char *, QVariant>> pairs) {
            QVariantMap map;
            for (const auto &[key, value] : pairs)
                map.insert(QString::fromLatin1(key), value);
            return map;
        };
        // The baseline case: a channel session that can capture and publish, with no share live
        // and audio not asked for.
        QTest::newRow("ready") << QString()
                               << m({{"canStart", true}, {"sharing", false}, {"statusKey", "screenShare.modal.connectedTo"},
                                     {"channelName", "Lounge"}, {"noPermission", false},
                                     {"visibilityKey", "screenShare.modal.streamSwitchesView"},
                                     {"audioKey", "screenShare.modal.audioVideoOnly"}, {"panelTitle", "Ekran paylaşımı başlat"},
                                     {"profile", QString::fromUtf8("1080p • 30 FPS")}});
        // Asking for audio in the preferences changes only the audio hint while nothing is shared.
        QTest::newRow("audio asked for") << QStringLiteral("audio") << m({{"audioKey", "screenShare.modal.audioWillRequest"}});
        // Publishing is denied: the share cannot start, and the panel title changes to say so.
        QTest::newRow("not allowed") << QStringLiteral("forbidden")
                                     << m({{"canStart", false}, {"noPermission", true},
                                           {"panelTitle", "Bu kanalda yayın açma iznin yok"}});
        // The scripted room cannot capture, so the share cannot start even though publishing is
        // allowed.
        QTest::newRow("no capture") << QStringLiteral("nocapture") << m({{"canStart", false}, {"captureAvailable", false}});
        // A start already under way blocks starting again.
        QTest::newRow("starting") << QStringLiteral("starting") << m({{"canStart", false}, {"starting", true}});
        // A conversation session has no channel scope, so the share cannot start and the
        // visibility hint switches to the voice-only key.
        QTest::newRow("conversation") << QStringLiteral("conversation")
                                      << m({{"canStart", false}, {"channelScope", false}, {"statusKey", "screenShare.modal.noChannel"},
                                            {"noPermission", false}, {"visibilityKey", "screenShare.modal.streamVoiceOnly"}});
        // The own share is live with video only, so it is shown in the centre with the
        // local-controls hint, and its audio hint reads off.
        QTest::newRow("live, video only") << QStringLiteral("live")
                                          << m({{"sharing", true}, {"streamTitle", "Sharing: Full screen"},
                                                {"visibilityKey", "screenShare.modal.streamVisible"}, {"surfaceLabel", "Full screen"},
                                                {"audioKey", "screenShare.modal.audioOff"}, {"panelTitle", "Yayın ayarlarını aç"},
                                                {"showInCentre", true}, {"hintKey", "voice.screenShareView.localControlsHint"}});
        // Audio was asked for, but the live share has no audio track.
        QTest::newRow("live, audio requested but missing") << QStringLiteral("live audio")
                                                           << m({{"audioKey", "screenShare.modal.audioRequestedMissing"}});
        QTest::newRow("live with audio") << QStringLiteral("live audio shareAudio") << m({{"audioKey", "screenShare.modal.audioLiveActive"}});
        // With the active server switched to s2, away from the session's s1, the stream is no
        // longer shown in the centre.
        QTest::newRow("live, another server open") << QStringLiteral("live otherServer") << m({{"showInCentre", false}});
    }
    void screenShareState()
    {
        QFETCH(QString, setup);
        QFETCH(QVariantMap, expected);
        // SkipEmptyParts makes an empty setup string yield no changes, so the "ready" row applies
        // only the defaults.
        const QStringList changes = setup.split(u' ', Qt::SkipEmptyParts);
        Rig rig;
        // The active server matches the session's server, which the centre view depends on, as the
        // otherServer row shows.
        rig.workspace.setActiveServer(QStringLiteral("s1"));
        testing::ScriptedRoom room;
        room.canCapture = !changes.contains(QStringLiteral("nocapture"));
        // The room's local identity matches the signed-in user "me", the same user the live share
        // below belongs to.
        room.local.identity = QStringLiteral("me");
        room.local.name = QStringLiteral("Me");
        if (changes.contains(QStringLiteral("conversation")))
            rig.voice.setActiveConversation(QStringLiteral("d1"));
        else
            rig.voice.setActiveChannel(QStringLiteral("v1"));
        rig.voice.setRoom(&room);
        // The second argument is false only for the forbidden rows, and it drives canStart and
        // noPermission.
        rig.voice.setSessionPublishCapabilities(true, !changes.contains(QStringLiteral("forbidden")));
        rig.voice.setScreenShareStarting(changes.contains(QStringLiteral("starting")));
        ScreenSharePreferences preferences;
        preferences.includeAudio = changes.contains(QStringLiteral("audio"));
        rig.voice.setScreenSharePreferences(preferences);
        // Adds the own share with a video track, an audio track only for shareAudio, and makes it
        // the active share.
        if (changes.contains(QStringLiteral("live"))) {
            ScreenShareEntry own;
            own.userId = QStringLiteral("me");
            own.displayName = QStringLiteral("Me");
            own.surfaceLabel = QStringLiteral("Full screen");
            own.label = QStringLiteral("Sharing: Full screen");
            own.isLocal = true;
            own.hasVideoTrack = true;
            own.hasAudioTrack = changes.contains(QStringLiteral("shareAudio"));
            rig.voice.setScreenShares({own});
            rig.voice.setActiveScreenShareUserId(QStringLiteral("me"));
        }
        if (changes.contains(QStringLiteral("otherServer")))
            rig.workspace.setActiveServer(QStringLiteral("s2"));
        const QVariantMap state = rig.view.screenShare();
        // Only the expected keys are compared. A failure message names the key and the actual
        // value.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(state.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + state.value(it.key()).toString()));
    }

    void remoteStreamHintFollowsLocalMute()
    {
        Rig rig;
        rig.workspace.setActiveServer(QStringLiteral("s1"));
        rig.voice.setActiveChannel(QStringLiteral("v1"));
        ScreenShareEntry ann;
        ann.userId = QStringLiteral("ann");
        ann.displayName = QStringLiteral("Ann");
        ann.hasVideoTrack = true;
        ann.hasAudioTrack = true;
        rig.voice.setScreenShares({ann});
        rig.voice.setActiveScreenShareUserId(QStringLiteral("ann"));
        // Ann's share has an audio track and she is not locally muted, so the hint says her audio
        // is playing.
        QCOMPARE(rig.view.screenShare().value(QStringLiteral("hintKey")).toString(), QStringLiteral("voice.screenShareView.remoteAudioPlaying"));
        // Locally muting Ann in s1 switches the hint without any change to the share itself.
        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("ann"), true);
        QCOMPARE(rig.view.screenShare().value(QStringLiteral("hintKey")).toString(), QStringLiteral("voice.screenShareView.remoteAudioMuted"));
        // Ann goes: the share and the centre view go with her.
        rig.voice.setScreenShares({});
        // The active share id still names Ann, but with no share behind it the centre view turns
        // off and the active share map is empty.
        QCOMPARE(rig.view.screenShare().value(QStringLiteral("showInCentre")).toBool(), false);
        QVERIFY(rig.view.screenShare().value(QStringLiteral("active")).toMap().isEmpty());
    }
};

// The tests run without a GUI. The .moc include is needed for the Q_OBJECT classes defined in this
// file.
QTEST_GUILESS_MAIN(TestVoiceSessionView)
#include "test_voice_session_view.moc"
