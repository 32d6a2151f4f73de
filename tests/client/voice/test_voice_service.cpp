// The voice session against a scripted room: joins, leaves, failures, the microphone's
// on/off rules, remote audio, the serialised loops and the resume record.
#include "client/voice/voice_service.h"

#include "client/api/json_read.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/voice/voice_resume.h"
#include "client/voice/screen_share_options.h"
#include "client/api/recording_transport.h"
#include "scripted_room.h"
#include "support/await_task.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using testing::ScriptedRoom;

namespace {

// The signed-in user's id: the scripted room reports it as the local identity, the s1 member list
// holds it, and the profile callback returns it, so all three agree on who "me" is.
const QString me = QStringLiteral("u-me");

// Expected toast texts go through the same translation as the service's, so the tests compare
// whole messages without depending on the active language.
QString t(const char *key) { return i18n::translate(QString::fromLatin1(key)); }

// Builds a successful join reply with a media url, a token and one listed participant (Ann with an
// avatar); keys in extra are added, and a key already present is replaced, e.g. extra
// {"canShareScreen": false} adds that permission.
QJsonObject joinReply(QJsonObject extra = {})
{
    QJsonObject reply{{QStringLiteral("url"), QStringLiteral("wss://media.test")},
                      {QStringLiteral("token"), QStringLiteral("tok")},
                      {QStringLiteral("participants"),
                       QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-ann")},
                                              {QStringLiteral("displayName"), QStringLiteral("Ann")},
                                              {QStringLiteral("avatarUrl"), QStringLiteral("https://a/ann.png")}}}}};
    // QJsonObject::insert overwrites an existing key, so a test can also replace url, token or
    // participants, not only add permission flags.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return reply;
}

// Everything a voice service needs, in memory, with server s1 holding voice channels
// c1 and c2 and the signed-in user as a member.
struct Rig {
    // Records every request as method and path and answers from its replies map keyed by path; a
    // test changes an answer by inserting into that map before the call.
    testing::RecordingTransport rest;
    VoiceStore voice;
    WorkspaceStore workspace;
    MemoryKeyValueStorage persistent;
    // Settings persist in their own storage, so settings changes never touch the per-run storage
    // that holds the resume record.
    SettingsStore settings{&persistent};
    ToastStore toasts;
    // Per-run storage where the service writes the resume record; the reload test builds a second
    // service over this same object, while the restart case uses a fresh one.
    MemoryKeyValueStorage runStorage;
    // Hands out scripted rooms and tracks; media.room points at the latest room created, and its
    // fields (remotesAtJoin, connectError, microphoneError, chainFails) shape the next join.
    testing::ScriptedMedia media;
    std::unique_ptr<VoiceService> service;

    // serverMuted becomes the isMuted flag on the user's s1 member record, so a join starts with
    // the server mute already in place.
    explicit Rig(bool serverMuted = false)
    {
        // The service finds its own participant through this identity, so it must match me for the
        // local entry to merge with the profile.
        media.localIdentity = me;
        workspace.setChannels(QStringLiteral("s1"),
                              {QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("type"), QStringLiteral("voice")}},
                               QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")}, {QStringLiteral("type"), QStringLiteral("voice")}}});
        workspace.setMembers(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("userId"), me}, {QStringLiteral("isMuted"), serverMuted}}});
        // All three join paths answer with the default reply up front, so each test only overrides
        // the path whose answer differs.
        for (const char *path : {"/channels/c1/voice/join", "/channels/c2/voice/join", "/conversations/d1/voice/join"})
            rest.replies.insert(QString::fromLatin1(path), ApiReply::success(joinReply()));
        // The last dependency returns the current user's profile; its avatar is the one the local
        // participant is expected to show after a join.
        service = std::make_unique<VoiceService>(VoiceServiceDependencies{
            rest, voice, workspace, settings, toasts, runStorage, media,
            [] { return std::optional<QJsonObject>(QJsonObject{{QStringLiteral("id"), me}, {QStringLiteral("avatarUrl"), QStringLiteral("https://a/me.png")}}); }});
    }

    // Dereferences the latest scripted room, so it may only be called after something created a
    // room.
    ScriptedRoom &room() { return *media.room; }
    // Each helper runs the task to completion through test::awaitTask and fails the current test
    // if the helper's result is empty.
    void join(const QString &channelId = QStringLiteral("c1")) { QVERIFY(test::awaitTask(service->joinVoiceChannel(channelId)).has_value()); }
    void joinConversation(const QString &id = QStringLiteral("d1")) { QVERIFY(test::awaitTask(service->joinConversationVoice(id))); }
    void leave() { QVERIFY(test::awaitTask(service->leaveActiveVoiceSession())); }
    void run(QCoro::Task<void> task) { QVERIFY(test::awaitTask(std::move(task))); }
    // Each entry reads "METHOD path", e.g. "POST /channels/c1/voice/join", so request order can be
    // compared as one list.
    QStringList paths() const
    {
        QStringList out;
        for (const ApiRequest &request : rest.requests)
            out << QString::fromLatin1(request.method) + u' ' + request.path;
        return out;
    }
    // Each toast becomes "type:message", e.g. "info:" followed by the translated text, so tests
    // check kind and wording together.
    QStringList toastTexts() const
    {
        QStringList out;
        for (const QVariant &toast : toasts.toasts())
            out << toast.toMap().value(QStringLiteral("type")).toString() + u':' + toast.toMap().value(QStringLiteral("message")).toString();
        return out;
    }
    // Removes toasts by id so the next step's toasts can be checked on their own, without the
    // join's.
    void clearToasts()
    {
        for (const QVariant &toast : toasts.toasts())
            toasts.remove(toast.toMap().value(QStringLiteral("id")).toString());
    }
    // Returns the first entry for the user, or an empty object when the user is not listed, so
    // field reads on it come back empty or false.
    QJsonObject participant(const QString &userId) const
    {
        for (const QJsonObject &entry : voice.participants()) {
            if (json::text(entry, u"userId") == userId)
                return entry;
        }
        return {};
    }
    // Ids in the store's order; the join test relies on the local user coming before remote ones.
    QStringList participantIds() const
    {
        QStringList ids;
        for (const QJsonObject &entry : voice.participants())
            ids << json::text(entry, u"userId");
        return ids;
    }
};

} // namespace

class TestVoiceService : public QObject {
    Q_OBJECT
private slots:
    void joinBuildsTheSession()
    {
        Rig rig;
        // Ann is already in the room when it connects, so the join must pick her up without a
        // later participant event.
        rig.media.remotesAtJoin = {ScriptedRoom::remote(QStringLiteral("u-ann"))};
        // Set before the join: 50 percent must already apply to Ann's output when she first
        // appears, checked as 0.5 below.
        rig.settings.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u-ann"), 50);
        rig.join();
        QCOMPARE(rig.voice.activeScope(), QStringLiteral("channel"));
        QCOMPARE(rig.voice.activeChannelId(), QStringLiteral("c1"));
        QCOMPARE(rig.voice.connecting(), false);
        QCOMPARE(rig.voice.room(), static_cast<QObject *>(rig.media.room.data()));
        QCOMPARE(rig.voice.connectionQuality(), QStringLiteral("good"));
        // Order matters: connect first, then publish the noise-suppressed track (processed1, the
        // first chain the media object built), then switch the microphone on.
        QCOMPARE(rig.room().calls, (QStringList{QStringLiteral("connect wss://media.test tok"),
                                                 QStringLiteral("publish processed1"), QStringLiteral("mic on")}));
        QCOMPARE(rig.voice.isMuted(), false);
        // The local user comes first, followed by remotes, here only Ann.
        QCOMPARE(rig.participantIds(), (QStringList{QStringLiteral("u-me"), QStringLiteral("u-ann")}));
        // Ann keeps the avatar the join reply gave her; her name comes from the room.
        QCOMPARE(json::text(rig.participant(QStringLiteral("u-ann")), u"avatarUrl"), QStringLiteral("https://a/ann.png"));
        QCOMPARE(json::text(rig.participant(QStringLiteral("u-ann")), u"displayName"), QStringLiteral("Name of u-ann"));
        QCOMPARE(json::text(rig.participant(me), u"avatarUrl"), QStringLiteral("https://a/me.png"));
        QVERIFY(rig.room().hears(QStringLiteral("u-ann")));
        QCOMPARE(rig.room().outputs.value(QStringLiteral("u-ann")).volume, 0.5);
        QCOMPARE(rig.media.sounds, QStringList{QStringLiteral("join")});
        // A successful channel join writes the resume record with scope, room and owning server.
        const auto resume = readVoiceResume(rig.runStorage);
        QVERIFY(resume);
        QCOMPARE(resume->scope, QStringLiteral("channel"));
        QCOMPARE(resume->roomId, QStringLiteral("c1"));
        QCOMPARE(resume->serverId.value_or(QString()), QStringLiteral("s1"));
        QVERIFY(rig.toasts.toasts().isEmpty());
    }

    void joiningTheActiveRoomDoesNothingAndAnotherLeavesFirst()
    {
        Rig rig;
        rig.join();
        // QPointer is cleared only once the old room is really deleted, which shows the switch to
        // c2 discarded it.
        QPointer<ScriptedRoom> first = rig.media.room;
        rig.join();
        // Joining the room already active sends no second join request.
        QCOMPARE(rig.paths(), QStringList{QStringLiteral("POST /channels/c1/voice/join")});
        rig.join(QStringLiteral("c2"));
        QCOMPARE(rig.paths(), (QStringList{QStringLiteral("POST /channels/c1/voice/join"),
                                           QStringLiteral("POST /channels/c1/voice/leave"),
                                           QStringLiteral("POST /channels/c2/voice/join")}));
        // Switching plays join, leave, join: the move to c2 is a full leave followed by a fresh
        // join.
        QCOMPARE(rig.media.sounds, (QStringList{QStringLiteral("join"), QStringLiteral("leave"), QStringLiteral("join")}));
        // The old room is released through deferred deletion, so those events are flushed before
        // checking the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first); // the old room is gone
        QCOMPARE(rig.voice.activeChannelId(), QStringLiteral("c2"));
    }

    void joinReplyDefaults_data()
    {
        QTest::addColumn<bool>("conversation");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("canMicrophone");
        QTest::addColumn<bool>("canShare");
        // With no permission fields in the reply, a channel allows both the microphone and
        // sharing, while a conversation allows the microphone but not sharing.
        QTest::newRow("channel, nothing said") << false << QJsonObject{} << true << true;
        QTest::newRow("conversation, nothing said") << true << QJsonObject{} << true << false;
        QTest::newRow("conversation allows sharing") << true << QJsonObject{{QStringLiteral("canShareScreen"), true}} << true << true;
        QTest::newRow("channel forbids both")
            << false << QJsonObject{{QStringLiteral("canShareScreen"), false}, {QStringLiteral("canPublishMicrophone"), false}}
            << false << false;
    }
    void joinReplyDefaults()
    {
        QFETCH(bool, conversation);
        QFETCH(QJsonObject, extra);
        QFETCH(bool, canMicrophone);
        QFETCH(bool, canShare);
        Rig rig;
        const QString path = conversation ? QStringLiteral("/conversations/d1/voice/join") : QStringLiteral("/channels/c1/voice/join");
        // Replaces the default reply for the chosen path so the extra permission fields reach the
        // join.
        rig.rest.replies.insert(path, ApiReply::success(joinReply(extra)));
        if (conversation)
            rig.joinConversation();
        else
            rig.join();
        QCOMPARE(rig.voice.canPublishMicrophone(), canMicrophone);
        QCOMPARE(rig.voice.canShareScreen(), canShare);
        // Without microphone permission the session starts muted; with it, unmuted.
        QCOMPARE(rig.voice.isMuted(), !canMicrophone);
        if (!canMicrophone) {
            QCOMPARE(rig.toastTexts(), QStringList{QStringLiteral("info:") + t("voice.service.joinNoSpeak")});
            // Nothing is published at all when speaking is not allowed, not even a muted track.
            QVERIFY(!rig.room().calls.join(u',').contains(QStringLiteral("publish")));
            // The mute button only explains the missing permission: no manual mute preference is
            // recorded.
            rig.run(rig.service->toggleMute());
            QCOMPARE(rig.toastTexts().last(), QStringLiteral("info:") + t("voice.service.noSpeakPermission"));
            QCOMPARE(rig.voice.manualMutePreference(), false);
        }
    }

    void failedJoinsCleanUp_data()
    {
        QTest::addColumn<bool>("conversation");
        // "call" makes the join request fail with 403, "reply" answers without a token, "connect"
        // lets the request succeed but the media server refuse.
        QTest::addColumn<QString>("failure"); // "call", "reply" or "connect"
        QTest::newRow("channel call refused") << false << QStringLiteral("call");
        QTest::newRow("channel reply without token") << false << QStringLiteral("reply");
        QTest::newRow("channel media server down") << false << QStringLiteral("connect");
        QTest::newRow("conversation media server down") << true << QStringLiteral("connect");
    }
    void failedJoinsCleanUp()
    {
        QFETCH(bool, conversation);
        QFETCH(QString, failure);
        Rig rig;
        const QString base = conversation ? QStringLiteral("/conversations/d1/voice") : QStringLiteral("/channels/c1/voice");
        if (failure == QLatin1String("call"))
            rig.rest.replies.insert(base + QStringLiteral("/join"), ApiReply::failure(ApiError{403, {}, {}, {}}));
        else if (failure == QLatin1String("reply"))
            rig.rest.replies.insert(base + QStringLiteral("/join"), ApiReply::success(QJsonObject{{QStringLiteral("url"), QStringLiteral("wss://x")}}));
        else
            rig.media.connectError = QStringLiteral("connection refused");
        // A resume record from an earlier session, for room c9, must also be gone once the join
        // fails.
        writeVoiceResume(rig.runStorage, VoiceResume{QStringLiteral("channel"), QStringLiteral("c9"), std::nullopt});
        if (conversation)
            rig.joinConversation();
        else
            rig.join();
        const QString text = t(conversation ? "voice.service.conversationJoinFailed" : "voice.service.channelJoinFailed");
        QCOMPARE(rig.toastTexts(), QStringList{QStringLiteral("error:") + text});
        // Even a refused join is followed by a leave call for the same room, so the server side is
        // cleared.
        QCOMPARE(rig.paths().last(), QStringLiteral("POST ") + base + QStringLiteral("/leave"));
        QVERIFY(!readVoiceResume(rig.runStorage));
        QCOMPARE(rig.voice.activeScope(), QString());
        QCOMPARE(rig.voice.connecting(), false);
        QCOMPARE(rig.voice.room(), nullptr);
        QVERIFY(!rig.service->room());
        // Only a connect failure created a room; that room is told to disconnect before it is
        // dropped.
        if (failure == QLatin1String("connect"))
            QVERIFY(rig.media.room->calls.contains(QStringLiteral("disconnect")));
    }

    void microphoneFailureKeepsTheSessionListenOnly()
    {
        Rig rig;
        // The microphone cannot be opened, but the media connection itself succeeds.
        rig.media.microphoneError = QStringLiteral("no device");
        rig.join();
        QCOMPARE(rig.voice.activeChannelId(), QStringLiteral("c1"));
        // The session stays up listen-only: muted, with an info toast, and the resume record kept
        // since the user is still in the room.
        QCOMPARE(rig.voice.isMuted(), true);
        QCOMPARE(json::boolean(rig.participant(me), u"isMuted"), true);
        QCOMPARE(rig.toastTexts(), QStringList{QStringLiteral("info:") + t("voice.service.joinMicFailed")});
        QVERIFY(readVoiceResume(rig.runStorage));
    }

    void aServerMutedJoinIsMutedAndTheMicrophoneButtonIsBlocked()
    {
        Rig rig(true);
        rig.join();
        QCOMPARE(rig.voice.isMuted(), true);
        // A server mute known at join time keeps the microphone from ever being switched on.
        QVERIFY(!rig.room().calls.contains(QStringLiteral("mic on")));
        rig.run(rig.service->toggleMute());
        // The toggle explains the server mute and records no manual preference, so lifting it
        // later is not blocked by a click.
        QCOMPARE(rig.toastTexts(), QStringList{QStringLiteral("info:") + t("voice.service.serverMutedBlocked")});
        QCOMPARE(rig.voice.manualMutePreference(), false);
        QCOMPARE(rig.voice.isMuted(), true);
    }

    void liftingServerMuteTurnsTheMicrophoneBackOnUnlessSomethingElseHoldsIt_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("backOn");
        // "mute" and "deafen" are toggles made before the server mute; "ptt" switches to
        // push-to-talk with the key up, "ptt held" also holds the key.
        QTest::newRow("nothing else") << QString() << true;
        QTest::newRow("muted by choice") << QStringLiteral("mute") << false;
        QTest::newRow("deafened") << QStringLiteral("deafen") << false;
        QTest::newRow("push-to-talk, key up") << QStringLiteral("ptt") << false;
        QTest::newRow("push-to-talk, key held") << QStringLiteral("ptt held") << true;
    }
    void liftingServerMuteTurnsTheMicrophoneBackOnUnlessSomethingElseHoldsIt()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, backOn);
        Rig rig;
        rig.join();
        if (meanwhile == QLatin1String("mute"))
            rig.run(rig.service->toggleMute());
        else if (meanwhile == QLatin1String("deafen"))
            rig.run(rig.service->toggleDeafen());
        else if (meanwhile.startsWith(QLatin1String("ptt")))
            rig.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        if (meanwhile == QLatin1String("ptt held"))
            rig.run(rig.service->setPushToTalkActive(true));
        // Whatever held the microphone before, a server mute on s1 forces it off.
        rig.workspace.updateMemberMute(QStringLiteral("s1"), me, true);
        rig.run(rig.service->syncServerVoiceMuteState(QStringLiteral("s1"), true));
        QCOMPARE(rig.voice.isMuted(), true);
        QCOMPARE(rig.room().local.isMicrophoneEnabled, false);

        // Lifting the mute turns the microphone back on only when nothing else holds it: with
        // push-to-talk the held key counts as nothing holding it, a released key does.
        rig.workspace.updateMemberMute(QStringLiteral("s1"), me, false);
        rig.run(rig.service->syncServerVoiceMuteState(QStringLiteral("s1"), false));
        QCOMPARE(rig.voice.isMuted(), !backOn);
        QCOMPARE(rig.room().local.isMicrophoneEnabled, backOn);
        // Another server's mute is not this session's.
        rig.workspace.updateMemberMute(QStringLiteral("s2"), me, true);
        // The session is in an s1 channel, so an s2 mute leaves the microphone state as it was.
        rig.run(rig.service->syncServerVoiceMuteState(QStringLiteral("s2"), true));
        QCOMPARE(rig.voice.isMuted(), !backOn);
    }

    void serverMuteDuringTheSessionKeepsListening()
    {
        Rig rig;
        rig.join();
        rig.workspace.updateMemberMute(QStringLiteral("s1"), me, true);
        rig.run(rig.service->syncServerVoiceMuteState(QStringLiteral("s1"), true));
        QCOMPARE(rig.voice.isMuted(), true);
        // The mute switches the microphone off instead of disconnecting, so remote audio keeps
        // playing.
        QCOMPARE(rig.room().calls.last(), QStringLiteral("mic off"));
        QCOMPARE(rig.toastTexts(), QStringList{QStringLiteral("info:") + t("voice.service.serverMutedStillListening")});
    }

    void deafenCutsMicrophoneAndRemoteAudioAndRestoresBoth()
    {
        Rig rig;
        rig.media.remotesAtJoin = {ScriptedRoom::remote(QStringLiteral("u-ann"))};
        rig.join();
        // Deafening also mutes: the microphone goes off and every remote output stops.
        rig.run(rig.service->toggleDeafen());
        QCOMPARE(rig.voice.isDeafened(), true);
        QCOMPARE(rig.voice.isMuted(), true);
        QCOMPARE(rig.room().calls.last(), QStringLiteral("mic off"));
        QVERIFY(!rig.room().hears(QStringLiteral("u-ann")));
        // Someone joining while deafened gets no output.
        rig.room().join(ScriptedRoom::remote(QStringLiteral("u-bob")));
        QVERIFY(!rig.room().hears(QStringLiteral("u-bob")));
        QVERIFY(rig.participantIds().contains(QStringLiteral("u-bob")));

        // Undeafening restores both the microphone and output for everyone, including Bob who
        // arrived while deafened.
        rig.run(rig.service->toggleDeafen());
        QCOMPARE(rig.voice.isMuted(), false);
        QCOMPARE(rig.room().calls.last(), QStringLiteral("mic on"));
        QVERIFY(rig.room().hears(QStringLiteral("u-ann")));
        QVERIFY(rig.room().hears(QStringLiteral("u-bob")));
    }

    void volumesFollowTheSettingsInChannelsOnly()
    {
        Rig rig;
        rig.media.remotesAtJoin = {ScriptedRoom::remote(QStringLiteral("u-ann"))};
        rig.join();
        // No stored volume means 100 percent, i.e. an output volume of 1.0.
        QCOMPARE(rig.room().outputs.value(QStringLiteral("u-ann")).volume, 1.0);
        rig.settings.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u-ann"), 150);
        // Member volume is a percentage of the s1 channel's settings: 150 becomes 1.5.
        QCOMPARE(rig.room().outputs.value(QStringLiteral("u-ann")).volume, 1.5);
        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u-ann"), true);
        // A local mute silences Ann at 0.0 while her stored volume stays 150.
        QCOMPARE(rig.room().outputs.value(QStringLiteral("u-ann")).volume, 0.0);

        // The conversation join leaves the channel and builds a new room where Ann is present
        // again.
        rig.joinConversation();
        // Conversations have no server, so s1's per-member volume and local mute do not apply: Ann
        // is back at 1.0.
        QCOMPARE(rig.room().outputs.value(QStringLiteral("u-ann")).volume, 1.0);
        rig.settings.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u-ann"), 20);
        // Changing s1's setting now does not reach the conversation room.
        QCOMPARE(rig.room().outputs.value(QStringLiteral("u-ann")).volume, 1.0);
    }

    void roomEventsUpdateTheParticipants()
    {
        Rig rig;
        rig.join();
        ScriptedRoom &room = rig.room();
        room.join(ScriptedRoom::remote(QStringLiteral("u-bob")));
        QVERIFY(room.hears(QStringLiteral("u-bob")));
        // Losing Bob's microphone track stops his output.
        emit room.trackUnsubscribed(QStringLiteral("u-bob"), TrackSource::Microphone, true);
        QVERIFY(!room.hears(QStringLiteral("u-bob")));
        // A screen-share subscription without audio does not bring his output back.
        emit room.trackSubscribed(QStringLiteral("u-bob"), TrackSource::ScreenShare, false); // video: no audio
        QVERIFY(!room.hears(QStringLiteral("u-bob")));
        emit room.trackSubscribed(QStringLiteral("u-bob"), TrackSource::Microphone, true);
        QVERIFY(room.hears(QStringLiteral("u-bob")));
        // Only listed speakers are marked; the local user is not speaking.
        emit room.activeSpeakersChanged({QStringLiteral("u-bob")});
        QCOMPARE(json::boolean(rig.participant(QStringLiteral("u-bob")), u"isSpeaking"), true);
        QCOMPARE(json::boolean(rig.participant(me), u"isSpeaking"), false);
        // The room's own record is changed first because the mute event is only a prompt; the
        // participant's mute state is read from the room.
        room.remotes[0].isMicrophoneEnabled = false;
        emit room.trackMuted(QStringLiteral("u-bob"), TrackSource::Microphone, true);
        QCOMPARE(json::boolean(rig.participant(QStringLiteral("u-bob")), u"isMuted"), true);
        // Known quality words are shown in lower case; an unknown word shows as "unknown".
        for (const auto &[reported, shown] : {std::pair{"Excellent", "excellent"}, {"Lost", "lost"}, {"Weird", "unknown"}}) {
            emit room.connectionQualityChanged(me, QString::fromLatin1(reported));
            QCOMPARE(rig.voice.connectionQuality(), QString::fromLatin1(shown));
        }
        // Only the local participant's report sets the shown quality: Bob's "Poor" leaves it at
        // "unknown", not "poor".
        emit room.connectionQualityChanged(QStringLiteral("u-bob"), QStringLiteral("Poor"));
        QCOMPARE(rig.voice.connectionQuality(), QStringLiteral("unknown"));
        // The room no longer lists Bob when his disconnect arrives, as a real room would.
        room.remotes.clear();
        emit room.participantDisconnected(QStringLiteral("u-bob"));
        QVERIFY(!rig.participantIds().contains(QStringLiteral("u-bob")));
        QVERIFY(!room.hears(QStringLiteral("u-bob")));
        // Sounds so far: the own join, Bob joining, Bob leaving.
        QCOMPARE(rig.media.sounds, (QStringList{QStringLiteral("join"), QStringLiteral("join"), QStringLiteral("leave")}));
    }

    void resumeRecordLivesUntilLeaveButSurvivesARemoteDisconnect()
    {
        Rig rig;
        rig.join();
        // A reload of the client UI: a new service over the same per-run storage.
        VoiceService reloaded(VoiceServiceDependencies{rig.rest, rig.voice, rig.workspace, rig.settings, rig.toasts,
                                                       rig.runStorage, rig.media, {}});
        // A service built over the same per-run storage reads the record the first one wrote, so a
        // UI reload can rejoin c1.
        QCOMPARE(reloaded.readResume().value_or(VoiceResume{}).roomId, QStringLiteral("c1"));
        // A restart starts with empty per-run storage.
        MemoryKeyValueStorage afterRestart;
        QVERIFY(!readVoiceResume(afterRestart));

        // Counts requests so far to show the disconnect below sends none.
        const int requests = rig.rest.requests.size();
        // A remote disconnect clears the session but keeps the resume record, so the room can be
        // rejoined.
        emit rig.room().disconnected();
        QCOMPARE(rig.voice.activeScope(), QString());
        QCOMPARE(rig.voice.room(), nullptr);
        QVERIFY(readVoiceResume(rig.runStorage));
        QCOMPARE(rig.rest.requests.size(), requests); // no leave call

        rig.join();
        // Only an explicit leave removes the record and tells the server.
        rig.leave();
        QVERIFY(!readVoiceResume(rig.runStorage));
        QCOMPARE(rig.paths().last(), QStringLiteral("POST /channels/c1/voice/leave"));
        QCOMPARE(rig.voice.activeScope(), QString());
    }

    void resumeRecordReading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("serverId");
        // Each row stores raw text under the resume key; an empty expected roomId means no record
        // may be read.
        QTest::newRow("channel") << R"({"scope":"channel","roomId":"c1","serverId":"s1"})" << "c1" << "s1";
        // A whitespace-only server id reads as no server, while the record itself survives.
        QTest::newRow("blank server") << R"({"scope":"channel","roomId":"c1","serverId":"  "})" << "c1" << "";
        QTest::newRow("conversation") << R"({"scope":"conversation","roomId":"d1","serverId":null})" << "d1" << "";
        QTest::newRow("not json") << "{scope" << "" << "";
        // Only channel and conversation scopes are accepted; anything else drops the whole record.
        QTest::newRow("other scope") << R"({"scope":"stage","roomId":"c1"})" << "" << "";
        QTest::newRow("blank room") << R"({"scope":"channel","roomId":"  "})" << "" << "";
        // A room id that is blank or not a string also drops the record.
        QTest::newRow("room not text") << R"({"scope":"channel","roomId":7})" << "" << "";
    }
    void resumeRecordReading()
    {
        QFETCH(QString, stored);
        QFETCH(QString, roomId);
        QFETCH(QString, serverId);
        MemoryKeyValueStorage storage;
        // The key the service reads; each row's text is stored there untouched.
        storage.set(QStringLiteral("mirvane.voice.resume"), stored);
        const auto resume = readVoiceResume(storage);
        // A record exists exactly when the row expects a room id.
        QCOMPARE(resume.has_value(), !roomId.isEmpty());
        if (resume) {
            QCOMPARE(resume->roomId, roomId);
            QCOMPARE(resume->serverId.value_or(QString()), serverId);
        }
    }

    void pushToTalkOpensTheMicrophoneOnlyWhileHeld()
    {
        Rig rig;
        rig.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        rig.join();
        // With push-to-talk the session starts muted until the key is held.
        QCOMPARE(rig.voice.isMuted(), true);
        rig.run(rig.service->setPushToTalkActive(true));
        QCOMPARE(rig.voice.isMuted(), false);
        rig.run(rig.service->setPushToTalkActive(false));
        QCOMPARE(rig.voice.isMuted(), true);
        rig.run(rig.service->setPushToTalkActive(true));
        // Switching to open-mic while the key is held clears the pressed state and leaves the
        // microphone on.
        rig.settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        QCOMPARE(rig.voice.pushToTalkPressed(), false);
        QCOMPARE(rig.voice.isMuted(), false);
        // A manual mute does not carry over to the next session.
        rig.run(rig.service->toggleMute());
        QCOMPARE(rig.voice.isMuted(), true);
        rig.leave();
        rig.join();
        QCOMPARE(rig.voice.manualMutePreference(), false);
        QCOMPARE(rig.voice.isMuted(), false);
    }

    void noiseSuppressionSwitchesWithoutRepublishing()
    {
        Rig rig;
        rig.join();
        // Muting first checks that the rebuilt pipeline keeps the mute.
        rig.run(rig.service->toggleMute());
        rig.room().calls.clear();
        rig.settings.setNoiseSuppressionEnabled(false);
        // The rebuild runs asynchronously: the raw track replaces the processed one in place (no
        // new publish), then the mute is applied again.
        QTRY_COMPARE(rig.room().calls, (QStringList{QStringLiteral("replace raw"), QStringLiteral("mic off")}));
        // The old processing chain is stopped when it is replaced.
        QVERIFY(rig.media.chainsStopped > 0);
        QCOMPARE(rig.voice.isMuted(), true); // the mute survives the rebuild
        rig.room().calls.clear();
        rig.settings.setNoiseSuppressionEnabled(true);
        // Turning suppression back on builds a second chain, processed2, again in place.
        QTRY_COMPARE(rig.room().calls, (QStringList{QStringLiteral("replace processed2"), QStringLiteral("mic off")}));
    }

    void aChainThatCannotStartPublishesTheRawMicrophoneOnce()
    {
        Rig rig;
        rig.media.chainFails = true;
        rig.join();
        // When the chain cannot start, the raw microphone is published directly.
        QCOMPARE(rig.room().calls, (QStringList{QStringLiteral("connect wss://media.test tok"), QStringLiteral("publish raw"),
                                                 QStringLiteral("mic on")}));
        QString error = QStringLiteral("unset");
        // Refreshing reports no error text and does not retry the chain: the call count stays at
        // three.
        const auto refreshed = test::awaitTask(rig.service->refreshMicrophonePipeline());
        QVERIFY(refreshed && refreshed->isEmpty());
        QCOMPARE(rig.room().calls.size(), 3); // nothing rebuilt
    }

    void togglesDuringARebuildEndInOneMoreRebuildWithTheLastValue()
    {
        Rig rig;
        rig.join();
        ScriptedRoom &room = rig.room();
        room.calls.clear();
        // Holds the track replacement until release(), so the next toggles arrive while a rebuild
        // is waiting.
        room.holdPublish = true;
        rig.settings.setNoiseSuppressionEnabled(false); // starts a rebuild that waits
        // The first rebuild has started and is waiting on the replacement.
        QTRY_COMPARE(room.calls, QStringList{QStringLiteral("replace raw")});
        // Three toggles during the wait end at enabled, so only that last value should be rebuilt.
        rig.settings.setNoiseSuppressionEnabled(true);
        rig.settings.setNoiseSuppressionEnabled(false);
        rig.settings.setNoiseSuppressionEnabled(true);
        room.holdPublish = false;
        room.release();
        // Exactly one more rebuild follows, using the final value: processed2, not another raw
        // one.
        QTRY_COMPARE(room.calls, (QStringList{QStringLiteral("replace raw"), QStringLiteral("replace processed2")}));
        // A short wait shows no further rebuild is queued after that.
        QTest::qWait(50);
        QCOMPARE(room.calls.size(), 2);
    }

    void callingAConversation_data()
    {
        QTest::addColumn<bool>("alreadyIn");
        QTest::addColumn<bool>("group");
        // Any non-empty object makes the ring fail with status 500; the value itself is not used.
        QTest::addColumn<QJsonObject>("pingError"); // empty: the ring goes out
        QTest::addColumn<QString>("toast");
        QTest::newRow("direct") << false << false << QJsonObject{} << QStringLiteral("success:") + t("social.conversationCenter.directCallSent");
        QTest::newRow("group, already in the room") << true << true << QJsonObject{}
                                                    << QStringLiteral("success:") + t("social.conversationCenter.groupCallSent");
        QTest::newRow("ring refused without a known code") << false << false << QJsonObject{{QStringLiteral("status"), 500}}
                                                           << QStringLiteral("error:") + t("social.callNotificationFailed");
    }
    void callingAConversation()
    {
        QFETCH(bool, alreadyIn);
        QFETCH(bool, group);
        QFETCH(QJsonObject, pingError);
        QFETCH(QString, toast);
        Rig rig;
        if (alreadyIn)
            rig.joinConversation();
        // Clears the requests from the optional join so only the call's own requests are compared.
        rig.rest.requests.clear();
        if (!pingError.isEmpty())
            rig.rest.replies.insert(QStringLiteral("/conversations/d1/voice/ping"), ApiReply::failure(ApiError{500, {}, {}, {}}));
        rig.run(rig.service->callConversation(QStringLiteral("d1"), group));
        QStringList expected;
        // The call joins the conversation only when not already in it.
        if (!alreadyIn)
            expected << QStringLiteral("POST /conversations/d1/voice/join");
        expected << QStringLiteral("POST /conversations/d1/voice/ping");
        // Participants are fetched again only after a successful ring.
        if (pingError.isEmpty())
            expected << QStringLiteral("GET /conversations/d1/voice/participants");
        QCOMPARE(rig.paths(), expected);
        QCOMPARE(rig.toastTexts().last(), toast);
        // Even when the ring fails the user stays in the conversation.
        QCOMPARE(rig.voice.activeConversationId(), QStringLiteral("d1"));
    }

    void conversationParticipantsLoadTogether()
    {
        Rig rig;
        rig.rest.replies.insert(QStringLiteral("/conversations/d1/voice/participants"),
                                ApiReply::success(QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-ann")},
                                                                         {QStringLiteral("displayName"), QStringLiteral("Ann")}}}));
        rig.rest.replies.insert(QStringLiteral("/conversations/d2/voice/participants"), ApiReply::failure(ApiError{500, {}, {}, {}}));
        // Held replies let the test see how many requests go out before any answer.
        rig.rest.hold = true;
        auto loading = rig.service->loadConversationVoiceParticipants({QStringLiteral("d1"), QStringLiteral("d2")});
        // Both fetches start before either completes, so the lists load concurrently.
        QCOMPARE(rig.rest.requests.size(), 2); // both out before either answers
        rig.rest.hold = false;
        rig.rest.release();
        QVERIFY(test::awaitTask(std::move(loading)));
        const RecordListMap lists = rig.voice.conversationParticipants();
        QCOMPARE(lists.value(QStringLiteral("d1")).size(), 1);
        // A participant listed without isMuted reads as not muted.
        QCOMPARE(json::boolean(lists.value(QStringLiteral("d1")).first(), u"isMuted"), false);
        QVERIFY(lists.contains(QStringLiteral("d2")));
        // A failed fetch leaves an empty list for d2 rather than no entry.
        QVERIFY(lists.value(QStringLiteral("d2")).isEmpty());
    }

    // Screen sharing.
    void screenShareStartOutcomes_data()
    {
        // Empty means a channel session that may share; "none" skips the join, and the rest change
        // permissions, capture support, the picker or the room's share result.
        QTest::addColumn<QString>("setup"); // what differs from a channel session that may share
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("live");
        QTest::newRow("shares") << QString() << QStringList{QStringLiteral("success:") + t("voice.screenShare.started")} << true;
        QTest::newRow("no session") << QStringLiteral("none") << QStringList{QStringLiteral("info:") + t("voice.screenShare.requireVoice")} << false;
        QTest::newRow("conversation, even when allowed") << QStringLiteral("conversation")
                                                         << QStringList{QStringLiteral("info:") + t("voice.screenShare.requireVoice")} << false;
        QTest::newRow("not allowed") << QStringLiteral("forbidden") << QStringList{QStringLiteral("info:") + t("voice.screenShare.notAllowed")} << false;
        QTest::newRow("no display capture") << QStringLiteral("unsupported")
                                            << QStringList{QStringLiteral("error:") + t("voice.screenShare.unsupported")} << false;
        QTest::newRow("picker cancelled") << QStringLiteral("pickerCancel") << QStringList{} << false;
        QTest::newRow("refused by the platform") << QStringLiteral("refused") << QStringList{} << false;
        QTest::newRow("other failure") << QStringLiteral("fails") << QStringList{QStringLiteral("error:") + t("voice.screenShare.startFailed")} << false;
    }
    void screenShareStartOutcomes()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, toasts);
        QFETCH(bool, live);
        Rig rig;
        // Even with sharing allowed in the reply, a conversation only gets the "requires voice"
        // toast.
        if (setup == u"conversation") {
            rig.rest.replies.insert(QStringLiteral("/conversations/d1/voice/join"),
                                    ApiReply::success(joinReply(QJsonObject{{QStringLiteral("canShareScreen"), true}})));
            rig.joinConversation();
        } else if (setup == u"forbidden") {
            rig.rest.replies.insert(QStringLiteral("/channels/c1/voice/join"),
                                    ApiReply::success(joinReply(QJsonObject{{QStringLiteral("canShareScreen"), false}})));
            rig.join();
        } else if (setup != u"none") {
            rig.join();
        }
        // The room flags are set only when a join created a room; "none" has none.
        if (rig.media.room) {
            rig.room().canCapture = setup != u"unsupported";
            // The cancel marker makes a refusal silent; any other error text, such as "encoder",
            // ends in the start-failed toast.
            rig.room().shareError = setup == u"refused" ? screenShareCancelled() : setup == u"fails" ? QStringLiteral("encoder") : QString();
        }
        bool picked = false;
        // Records whether the service reached our picker; "pickerCancel" returns no source, any
        // other case picks window 42.
        rig.service->setScreenSourcePicker([&picked, setup]() -> QCoro::Task<std::optional<ScreenSource>> {
            picked = true;
            if (setup == u"pickerCancel")
                co_return std::nullopt;
            co_return ScreenSource{ScreenSource::Kind::Window, QStringLiteral("42"), QStringLiteral("Editor")};
        });
        // Drops the join's toasts so only the share's outcome is compared.
        rig.clearToasts();
        rig.run(rig.service->startScreenShare());
        QCOMPARE(rig.toastTexts(), toasts);
        QCOMPARE(rig.voice.screenShareStarting(), false);
        QCOMPARE(rig.voice.screenShares().size(), live ? 1 : 0);
        QCOMPARE(rig.voice.activeScreenShareUserId(), live ? me : QString());
        if (live) {
            const ScreenShareEntry own = rig.voice.screenShares().first();
            QVERIFY(own.isLocal);
            QCOMPARE(own.surfaceLabel, t("voice.screenShare.surface.monitor"));
            QCOMPARE(own.label, i18n::translate(QStringLiteral("voice.screenShare.label"),
                                                 {{QStringLiteral("value"), own.surfaceLabel}}));
            QVERIFY(own.hasVideoTrack);
            QCOMPARE(json::boolean(rig.participant(me), u"isScreenSharing"), true);
            QCOMPARE(json::text(rig.participant(me), u"screenShareLabel"), own.surfaceLabel);
            // The picked window with the default preferences (1080p30).
            QVERIFY(rig.room().calls.contains(QStringLiteral("share on 42 1920x1080@30 detail audio=0 max=5000000@30")));
        }
        // The picker is reached only after permission and capture support are confirmed, so the
        // earlier refusals never open it.
        const bool reachedPicker = setup.isEmpty() || setup == u"pickerCancel" || setup == u"refused" || setup == u"fails";
        QCOMPARE(picked, reachedPicker);
    }

    // On Wayland the desktop portal's picker chooses: ours never opens, the source is the
    // portal's, the label follows what it reports, and a cancel there is silent too.
    void platformPickerReplacesOurs_data()
    {
        QTest::addColumn<QString>("shareError");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("chosen") << QString() << QStringList{QStringLiteral("success:") + t("voice.screenShare.started")};
        QTest::newRow("cancelled") << screenShareCancelled() << QStringList{};
        QTest::newRow("failed") << QStringLiteral("the screen cast did not start")
                                << QStringList{QStringLiteral("error:") + t("voice.screenShare.startFailed")};
    }
    void platformPickerReplacesOurs()
    {
        QFETCH(QString, shareError);
        QFETCH(QStringList, toasts);
        Rig rig;
        rig.join();
        // The room chooses its own source, so the service must not open our picker.
        rig.room().picksOwn = true;
        // The surface the room reports sets the share's label.
        rig.room().surface = QStringLiteral("window");
        rig.room().shareError = shareError;
        bool picked = false;
        rig.service->setScreenSourcePicker([&picked]() -> QCoro::Task<std::optional<ScreenSource>> {
            picked = true;
            co_return std::nullopt;
        });
        rig.clearToasts();
        rig.run(rig.service->startScreenShare());
        QVERIFY(!picked);
        QCOMPARE(rig.toastTexts(), toasts);
        // The share starts with an empty source id, since the portal, not the service, chooses it.
        QVERIFY(rig.room().calls.contains(QStringLiteral("share on  1920x1080@30 detail audio=0 max=5000000@30")));
        QCOMPARE(rig.voice.screenShares().size(), shareError.isEmpty() ? 1 : 0);
        if (shareError.isEmpty())
            QCOMPARE(rig.voice.screenShares().first().surfaceLabel, t("voice.screenShare.surface.window"));
    }

    void changingTheFrameRateWhileLiveRestartsSilently()
    {
        Rig rig;
        rig.join();
        rig.run(rig.service->startScreenShare());
        rig.clearToasts();
        rig.room().calls.clear();
        // A live share is restarted with the new size and rate: 900p at 60 gives 1600x900@60, the
        // motion hint and a 5.5 Mb/s cap, without a toast.
        rig.service->setScreenSharePreferences(QStringLiteral("900p"), 60, false);
        QTRY_COMPARE(rig.room().calls, (QStringList{QStringLiteral("share off"),
                                                    QStringLiteral("share on  1600x900@60 motion audio=0 max=5500000@60")}));
        QCOMPARE(rig.voice.screenSharePreferences().contentHint, QStringLiteral("motion"));
        QCOMPARE(rig.voice.screenShares().size(), 1);
        QVERIFY(rig.toasts.toasts().isEmpty());

        // While a start is under way a change is only stored.
        rig.room().calls.clear();
        // Marks a start as under way, as if one were in progress.
        rig.voice.setScreenShareStarting(true);
        rig.service->setScreenSharePreferences(QStringLiteral("720p"), 30, false);
        QTest::qWait(20);
        QVERIFY(rig.room().calls.isEmpty());
        // The new preferences are stored (their hint is now "text") but the room sees no restart.
        QCOMPARE(rig.voice.screenSharePreferences().contentHint, QStringLiteral("text"));
    }

    void stoppingSaysSoUnlessSilentAndLeavingClearsEverything()
    {
        Rig rig;
        rig.join();
        // Stopping with no share makes no call and no toast.
        rig.run(rig.service->stopScreenShare()); // nothing to stop
        QVERIFY(!rig.room().calls.contains(QStringLiteral("share off")));
        QVERIFY(rig.toasts.toasts().isEmpty());
        // Passing true starts silently: no started toast.
        rig.run(rig.service->startScreenShare(true));
        QVERIFY(rig.toasts.toasts().isEmpty());
        // A normal stop reports it and clears the local share and the participant's flag.
        rig.run(rig.service->stopScreenShare());
        QCOMPARE(rig.toastTexts(), QStringList{QStringLiteral("info:") + t("voice.screenShare.stopped")});
        QVERIFY(rig.voice.screenShares().isEmpty());
        QCOMPARE(json::boolean(rig.participant(me), u"isScreenSharing"), false);

        rig.service->setScreenSharePreferences(QStringLiteral("720p"), 60, true);
        rig.run(rig.service->startScreenShare(true));
        rig.clearToasts();
        // Leaving while sharing stops the share without a toast and resets the preferences to
        // defaults.
        rig.leave();
        QVERIFY(rig.toasts.toasts().isEmpty());
        QVERIFY(rig.voice.screenShares().isEmpty());
        QCOMPARE(rig.voice.activeScreenShareUserId(), QString());
        QCOMPARE(rig.voice.screenSharePreferences(), ScreenSharePreferences());
    }

    void remoteSharesFollowTheRoomAndTheSharerLeaving()
    {
        Rig rig;
        rig.media.remotesAtJoin = {ScriptedRoom::remote(QStringLiteral("u-ann"))};
        rig.join();
        ScriptedRoom &room = rig.room();
        RoomParticipant &ann = room.remotes.first();
        // Ann publishes a screen track that is not yet subscribed.
        ann.tracks << RoomTrack{QStringLiteral("TR_v"), TrackSource::ScreenShare, false, false, false};
        emit room.trackPublished(QStringLiteral("u-ann"), TrackSource::ScreenShare);
        QCOMPARE(rig.voice.screenShares().size(), 1);
        ScreenShareEntry entry = rig.voice.screenShares().first();
        QCOMPARE(entry.userId, QStringLiteral("u-ann"));
        QCOMPARE(entry.displayName, QStringLiteral("Name of u-ann"));
        QCOMPARE(entry.surfaceLabel, t("voice.screenShare.surface.default"));
        QVERIFY(!entry.isLocal);
        // Until the video is subscribed the share is listed without a video track.
        QVERIFY(!entry.hasVideoTrack); // published, media not here yet

        ann.tracks.last().subscribed = true;
        // A subscribed audio track for the share is added before the event, so the refresh sees
        // both.
        ann.tracks << RoomTrack{QStringLiteral("TR_a"), TrackSource::ScreenShareAudio, true, true, false};
        emit room.trackSubscribed(QStringLiteral("u-ann"), TrackSource::ScreenShare, false);
        entry = rig.voice.screenShares().first();
        QVERIFY(entry.hasVideoTrack);
        QVERIFY(entry.hasAudioTrack);
        QCOMPARE(json::boolean(rig.participant(QStringLiteral("u-ann")), u"isScreenSharing"), true);

        // The own share comes first; Ann's is shown, then Ann leaves while the room still lists her.
        rig.run(rig.service->startScreenShare(true));
        QCOMPARE(rig.voice.screenShares().size(), 2);
        QVERIFY(rig.voice.screenShares().first().isLocal);
        rig.voice.setActiveScreenShareUserId(QStringLiteral("u-ann"));
        // Ann is still in the room's list when her disconnect arrives, yet her share is dropped
        // and the active share cleared.
        emit room.participantDisconnected(QStringLiteral("u-ann"));
        QCOMPARE(rig.voice.screenShares().size(), 1);
        QCOMPARE(rig.voice.activeScreenShareUserId(), QString());
    }
};

// The tests need a Qt event loop but no GUI.
QTEST_GUILESS_MAIN(TestVoiceService)
#include "test_voice_service.moc"
