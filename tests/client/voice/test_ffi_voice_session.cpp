// The voice session on the media library's room, against the local media server with a
// LiveKit Node SDK participant: a join publishes the microphone and plays the participant
// at the member volume (silent when locally muted or deafened), and joins that fail at
// the media server show the join failure toast and leave nothing behind.
#include "client/api/json_read.h"
#include "client/api/recording_transport.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_room.h"
#include "client/voice/voice_resume.h"
#include "client/voice/voice_service.h"
#include "media_peer.h"
#include "support/await_task.h"
#include "tone_measure.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using namespace mirvane::testing;

namespace {

// Used both as the local member's userId and as the current user the service is given, so the
// participant checks find the local side under this id.
const QString me = QStringLiteral("client");
const QString peerId = QStringLiteral("peer");

// Rooms on the media library; the microphone is a 440 Hz tone, the mixer read by the test.
class ToneMedia final : public VoiceMedia {
public:
    // Every room the session creates is given this mixer, so the test can record whatever the
    // session plays.
    RemoteAudioMixer mixer;
    // Records each sound played, in order; any sound other than Join is recorded as "leave".
    QStringList sounds;
    std::unique_ptr<MediaRoom> createRoom() override
    {
        QString error;
        std::unique_ptr<MediaRoom> room = createFfiRoom(mixer, &error);
        if (!room)
            qWarning() << error;
        return room;
    }
    // Ignores the device arguments and never fails: each call returns a new 440 Hz tone, which is
    // the tone the peer is checked for.
    QCoro::Task<LocalAudioTrackPtr> createMicrophoneTrack(QString, QString *) override
    {
        co_return std::make_shared<ToneTrack>(440);
    }
    // Passes the raw track through unchanged, so the peer hears the plain tone.
    LocalAudioTrackPtr startNoiseSuppression(LocalAudioTrackPtr raw) override { return raw; }
    void stopNoiseSuppression() override {}
    void play(Sound sound) override { sounds << (sound == Sound::Join ? QStringLiteral("join") : QStringLiteral("leave")); }
};


// Wires a VoiceService to in-memory stores, a recording REST transport and ToneMedia; service is
// declared last, so it is built after everything it refers to and destroyed first.
struct Rig {
    testing::RecordingTransport rest;
    VoiceStore voice;
    WorkspaceStore workspace;
    MemoryKeyValueStorage persistent;
    // Built on persistent, so persistent has to be declared before it.
    SettingsStore settings{&persistent};
    ToastStore toasts;
    MemoryKeyValueStorage runStorage;
    ToneMedia media;
    std::unique_ptr<VoiceService> service;

    Rig(const QString &url, const QString &token)
    {
        // One voice channel c1 in server s1, with the local user as an unmuted member.
        workspace.setChannels(QStringLiteral("s1"),
                              {QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("type"), QStringLiteral("voice")}}});
        workspace.setMembers(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("userId"), me}, {QStringLiteral("isMuted"), false}}});
        // The join endpoint answers with the url and token given to the rig, so each test picks
        // the media server and the token the join uses.
        rest.replies.insert(QStringLiteral("/channels/c1/voice/join"),
                            ApiReply::success(QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("token"), token}}));
        // The last dependency supplies the current user as an object whose id is me.
        service = std::make_unique<VoiceService>(VoiceServiceDependencies{
            rest, voice, workspace, settings, toasts, runStorage, media,
            [] { return std::optional<QJsonObject>(QJsonObject{{QStringLiteral("id"), me}}); }});
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const QVariant &toast : toasts.toasts())
            out << toast.toMap().value(QStringLiteral("type")).toString() + u':' + toast.toMap().value(QStringLiteral("message")).toString();
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const ApiRequest &request : rest.requests)
            out << QString::fromLatin1(request.method) + u' ' + request.path;
        return out;
    }
    bool hasParticipant(const QString &userId) const
    {
        for (const QJsonObject &entry : voice.participants()) {
            if (json::text(entry, u"userId") == userId)
                return true;
        }
        return false;
    }
};

} // namespace

class TestFfiVoiceSession : public QObject {
    Q_OBJECT
private slots:
    void sessionSpeaksAndPlaysAtMemberVolume()
    {
        MediaPeer peer;
        QVERIFY(!peer.url().isEmpty());
        QVERIFY(peer.command({{QStringLiteral("cmd"), QStringLiteral("join")}, {QStringLiteral("tone"), 660}})
                    .value(QStringLiteral("joined")).toBool());
        Rig rig(peer.url(), peer.token());
        // Set before the join, so the peer's stream plays at 50 from the start.
        rig.settings.setMemberVolume(QStringLiteral("s1"), peerId, 50);
        QVERIFY(test::awaitTask(rig.service->joinVoiceChannel(QStringLiteral("c1")), 25000).has_value());
        QCOMPARE(rig.toastTexts(), QStringList());
        QCOMPARE(rig.voice.activeChannelId(), QStringLiteral("c1"));
        QVERIFY(rig.hasParticipant(me));
        QVERIFY(rig.hasParticipant(peerId));
        QVERIFY(!rig.voice.isMuted());
        QVERIFY2(peer.hears(440), qPrintable(QJsonDocument(peer.last).toJson()));

        // Half the member volume: half the level of the same stream at full volume.
        QTRY_VERIFY_WITH_TIMEOUT(rmsOf(recordMix(rig.media.mixer)) > 0.02, 10000);
        std::vector<float> heard = recordMix(rig.media.mixer);
        QVERIFY2(std::abs(dominantFrequency(heard) - 660) <= 10, qPrintable(QString::number(dominantFrequency(heard))));
        const double half = rmsOf(heard);
        rig.settings.setMemberVolume(QStringLiteral("s1"), peerId, 100);
        const double full = rmsOf(recordMix(rig.media.mixer));
        // The level at 50 must be 0.5 of the level at 100, within 0.08 either way.
        QVERIFY2(std::abs(half / full - 0.5) < 0.08, qPrintable(QString::number(half / full)));

        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), peerId, true);
        // Checked with no wait: a local mute must silence the mix at once.
        QVERIFY(rmsOf(recordMix(rig.media.mixer)) < 1e-4);
        rig.settings.setMemberLocallyMuted(QStringLiteral("s1"), peerId, false);
        QTRY_VERIFY_WITH_TIMEOUT(rmsOf(recordMix(rig.media.mixer)) > 0.02, 5000);

        // Deafened: nothing plays and the microphone is off; undeafened, both come back.
        QVERIFY(test::awaitTask(rig.service->toggleDeafen()));
        // Deafened, the mix must be exactly zero, and the microphone must also count as muted.
        QCOMPARE(rmsOf(recordMix(rig.media.mixer)), 0.0);
        QVERIFY(rig.voice.isMuted());
        QVERIFY2(peer.hearsSilence(), qPrintable(QJsonDocument(peer.last).toJson()));
        QVERIFY(test::awaitTask(rig.service->toggleDeafen()));
        QTRY_VERIFY_WITH_TIMEOUT(rmsOf(recordMix(rig.media.mixer)) > 0.02, 5000);
        QVERIFY2(peer.hears(440), qPrintable(QJsonDocument(peer.last).toJson()));

        // The peer leaves: gone from the list, with the leave sound.
        QVERIFY(peer.command({{QStringLiteral("cmd"), QStringLiteral("leave")}}).value(QStringLiteral("left")).toBool());
        // The leave shows up only through the room's events, so the test waits for the participant
        // list to drop the peer.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.hasParticipant(peerId), 10000);
        QVERIFY(test::awaitTask(rig.service->leaveActiveVoiceSession()));
        QVERIFY(rig.voice.activeScope().isEmpty());
        QVERIFY(rig.paths().contains(QStringLiteral("POST /channels/c1/voice/leave")));
        QTest::qWait(200);
    }

    void failedJoinShowsToastAndCleansUp_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("media server down") << true;
        QTest::newRow("token refused") << false;
    }
    void failedJoinShowsToastAndCleansUp()
    {
        QFETCH(bool, serverDown);
        MediaPeer peer;
        QVERIFY(!peer.url().isEmpty());
        // The down row pairs an unreachable url with a good token; the other row pairs the real
        // server with a token it refuses.
        Rig rig(serverDown ? QStringLiteral("ws://127.0.0.1:9") : peer.url(), serverDown ? peer.token() : peer.badToken());
        QVERIFY(test::awaitTask(rig.service->joinVoiceChannel(QStringLiteral("c1")), 25000).has_value());
        // Exactly one toast: the translated join failure, as an error.
        QCOMPARE(rig.toastTexts(),
                 QStringList{QStringLiteral("error:") + i18n::translate(QStringLiteral("voice.service.channelJoinFailed"))});
        QVERIFY(rig.voice.activeScope().isEmpty());
        QVERIFY(!rig.voice.connecting());
        QVERIFY(rig.voice.participants().isEmpty());
        // Even a join that failed at the media server must still post the leave to the REST side.
        QVERIFY(rig.paths().contains(QStringLiteral("POST /channels/c1/voice/leave")));
        // A failed join must leave no resume record behind.
        QVERIFY(!readVoiceResume(rig.runStorage).has_value());
    }
};

QTEST_GUILESS_MAIN(TestFfiVoiceSession)
#include "test_ffi_voice_session.moc"
