// The media room on the media library against the local media server, with a LiveKit
// Node SDK participant in the same room: both hear each other, the remote audio follows
// attach, volume and detach, events arrive, and failed joins end cleanly.
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_event.h"
#include "client/voice/ffi/ffi_room.h"
#include "media_peer.h"
#include "support/await_task.h"
#include "tone_measure.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::testing;

namespace {

std::unique_ptr<MediaRoom> makeRoom(RemoteAudioMixer &mixer)
{
    QString error;
    std::unique_ptr<MediaRoom> room = createFfiRoom(mixer, &error);
    if (!room)
        qWarning() << "no media room:" << error;
    return room;
}

} // namespace

class TestFfiRoom : public QObject {
    Q_OBJECT
private slots:
    void qualityNames_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("name");
        QTest::newRow("poor") << 0 << QStringLiteral("Poor");
        QTest::newRow("good") << 1 << QStringLiteral("Good");
        QTest::newRow("excellent") << 2 << QStringLiteral("Excellent");
        QTest::newRow("lost") << 3 << QStringLiteral("Lost");
        QTest::newRow("unknown number") << 9 << QString();
    }
    void qualityNames()
    {
        QFETCH(int, quality);
        QFETCH(QString, name);
        QCOMPARE(connectionQualityName(quality), name);
    }

    void bothSidesHearEachOther()
    {
        MediaPeer peer;
        QVERIFY2(!peer.url().isEmpty(), "the media server did not start");
        RemoteAudioMixer mixer;
        std::unique_ptr<MediaRoom> room = makeRoom(mixer);
        QVERIFY(room);
        QSignalSpy connected(room.get(), &MediaRoom::participantConnected);
        QSignalSpy subscribed(room.get(), &MediaRoom::trackSubscribed);
        QSignalSpy gone(room.get(), &MediaRoom::participantDisconnected);

        const auto joined = test::awaitTask(room->connectTo(peer.url(), peer.token()), 20000);
        QVERIFY(joined.has_value());
        QCOMPARE(*joined, QString());
        QCOMPARE(room->localParticipant().identity, QStringLiteral("client"));
        QCOMPARE(room->localParticipant().name, QStringLiteral("Client"));

        // The peer joins with a 660 Hz tone; the client publishes 440 Hz.
        const QJsonObject peerJoined = peer.command({{QStringLiteral("cmd"), QStringLiteral("join")}, {QStringLiteral("tone"), 660}});
        QVERIFY2(peerJoined.value(QStringLiteral("joined")).toBool(), QJsonDocument(peerJoined).toJson().constData());
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
        QCOMPARE(connected.first().first().toString(), QStringLiteral("peer"));
        auto tone = std::make_shared<ToneTrack>(440);
        const auto published = test::awaitTask(room->publishMicrophone(tone), 15000);
        QVERIFY(published.has_value());
        QCOMPARE(*published, QString());
        QVERIFY(room->localParticipant().isMicrophoneEnabled);
        QVERIFY2(peer.hears(440), qPrintable(QJsonDocument(peer.last).toJson()));

        // Remote audio plays only once attached, at the volume set.
        QTRY_VERIFY_WITH_TIMEOUT(room->remoteParticipant(QStringLiteral("peer"))
                                     && !room->remoteParticipant(QStringLiteral("peer"))->audioTracks(TrackSource::Microphone).isEmpty(),
                                 10000);
        QVERIFY(room->remoteParticipant(QStringLiteral("peer"))->isMicrophoneEnabled);
        QCOMPARE(rmsOf(recordMix(mixer)), 0.0);
        room->attachAudio(QStringLiteral("peer"), TrackSource::Microphone);
        std::vector<float> heard = recordMix(mixer);
        QVERIFY2(rmsOf(heard) > 0.05, qPrintable(QString::number(rmsOf(heard))));
        QVERIFY2(std::abs(dominantFrequency(heard) - 660) <= 10, qPrintable(QString::number(dominantFrequency(heard))));
        const double full = rmsOf(heard);
        room->setVolume(QStringLiteral("peer"), TrackSource::Microphone, 0.5);
        heard = recordMix(mixer);
        QVERIFY2(std::abs(rmsOf(heard) - full / 2) < full * 0.15, qPrintable(QString::number(rmsOf(heard) / full)));
        room->setVolume(QStringLiteral("peer"), TrackSource::Microphone, 0.0);
        QVERIFY(rmsOf(recordMix(mixer)) < 1e-4);
        room->setVolume(QStringLiteral("peer"), TrackSource::Microphone, 1.0);
        room->detachAudio(QStringLiteral("peer"), TrackSource::Microphone);
        QCOMPARE(rmsOf(recordMix(mixer)), 0.0);

        // Switching the microphone off silences what the peer hears; on again, it is back.
        QCOMPARE(*test::awaitTask(room->setMicrophoneEnabled(false)), QString());
        QVERIFY(!room->localParticipant().isMicrophoneEnabled);
        QVERIFY2(peer.hearsSilence(), qPrintable(QJsonDocument(peer.last).toJson()));
        QCOMPARE(*test::awaitTask(room->setMicrophoneEnabled(true)), QString());
        QVERIFY2(peer.hears(440), qPrintable(QJsonDocument(peer.last).toJson()));

        // A new track feeds the same publication: the peer hears the new tone.
        auto other = std::make_shared<ToneTrack>(550);
        QCOMPARE(*test::awaitTask(room->replaceMicrophone(other)), QString());
        QVERIFY2(peer.hears(550), qPrintable(QJsonDocument(peer.last).toJson()));

        QVERIFY(peer.command({{QStringLiteral("cmd"), QStringLiteral("leave")}}).value(QStringLiteral("left")).toBool());
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 10000);
        QVERIFY(!room->remoteParticipant(QStringLiteral("peer")));
        room->unpublishMicrophone();
        room->disconnectFrom();
        QTest::qWait(200); // the library's answer to the leave releases the last handles
    }

    void failedJoinsReportAndEnd_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<bool>("badToken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("media server down") << true << false << QString();
        QTest::newRow("token refused") << false << true << QStringLiteral("401");
    }
    void failedJoinsReportAndEnd()
    {
        QFETCH(bool, serverDown);
        QFETCH(bool, badToken);
        QFETCH(QString, expected);
        MediaPeer peer;
        QVERIFY(!peer.url().isEmpty());
        RemoteAudioMixer mixer;
        std::unique_ptr<MediaRoom> room = makeRoom(mixer);
        QVERIFY(room);
        // A port nobody listens on: the server's own port with the server gone is not
        // certain to stay free, so take a closed loopback port of the discard service.
        const QString url = serverDown ? QStringLiteral("ws://127.0.0.1:9") : peer.url();
        const auto error = test::awaitTask(room->connectTo(url, badToken ? peer.badToken() : peer.token()), 25000);
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        if (!expected.isEmpty())
            QVERIFY2(error->contains(expected), qPrintable(*error));
        QVERIFY(room->localParticipant().identity.isEmpty());
        // Nothing to publish into: answered, not crashed.
        QVERIFY(!test::awaitTask(room->publishMicrophone(std::make_shared<ToneTrack>(440)))->isEmpty());
        room->disconnectFrom();
    }
};

QTEST_GUILESS_MAIN(TestFfiRoom)
#include "test_ffi_room.moc"
