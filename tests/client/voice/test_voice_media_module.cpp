// The voice media module, loaded on first use: until voice is used no audio library is in
// the process; a module that is missing or is something else fails voice the way missing
// devices do (a join ends at the connect step, the microphone reports why, no crash); the
// real one is loaded into a host that is not the program and follows the settings.
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/voice/media_room_cast.h"
#include "client/voice/module_voice_media.h"
#include "client/voice/voice_media_loader.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace mirvane;

namespace {

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

struct SilentTrack final : LocalAudioTrack {
    void stop() override {}
    bool ended() const override { return false; }
    float recentLevel() const override { return 0; }
};

} // namespace

class TestVoiceMediaModule : public QObject {
    Q_OBJECT
private slots:
    void unusableModuleFailsVoiceAsWithoutDevices_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-folder/libmirvane-voice-media.so"));
        QTest::newRow("missing") << missing << QStringLiteral("%1 is missing").arg(missing);
        // A real shared object without the module's entry point.
        const QString other = QStringLiteral(MIRVANE_OTHER_LIBRARY);
        QTest::newRow("not the module") << other << QStringLiteral("%1 is not a voice media module").arg(other);
        // Only absolute paths: a bare name would be looked up on the library search path.
        QTest::newRow("relative") << QStringLiteral("libmirvane-voice-media.so") << QStringLiteral("no voice media module path");
    }
    void unusableModuleFailsVoiceAsWithoutDevices()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        MemoryKeyValueStorage storage;
        SettingsStore settings(&storage);
        ModuleVoiceMedia media(settings, path);

        auto room = media.createRoom();
        QVERIFY(room);
        const auto connectError = test::awaitTask(room->connectTo(QStringLiteral("wss://x"), QStringLiteral("t")));
        QVERIFY(connectError);
        QVERIFY2(connectError->startsWith(QStringLiteral("the media connection is not available: ")), qPrintable(*connectError));
        QVERIFY2(connectError->contains(reason), qPrintable(*connectError));

        QString micError;
        const auto track = test::awaitTask(media.createMicrophoneTrack(QString(), &micError));
        QVERIFY(track && !*track);
        QVERIFY2(micError.contains(reason), qPrintable(micError));
        const LocalAudioTrackPtr raw = std::make_shared<SilentTrack>();
        QCOMPARE(media.startNoiseSuppression(raw), raw);
        media.stopNoiseSuppression();
        media.play(VoiceMedia::Sound::Join);
        settings.setMicDeviceId(QStringLiteral("elsewhere"));
        QVERIFY(!media.loaded());
        QVERIFY(!mapped("/libQt6Multimedia.so"));
    }

    void realModuleLoadsOnFirstUse()
    {
        const QString path = QStringLiteral(MIRVANE_VOICE_MEDIA_MODULE_FILE);
        QVERIFY(!mapped("/libQt6Multimedia.so"));
        MemoryKeyValueStorage storage;
        SettingsStore settings(&storage);
        ModuleVoiceMedia media(settings, path);
        settings.setInputGain(150); // before the module: nothing to follow yet
        QVERIFY(!media.loaded());
        QVERIFY(!mapped("/libmirvane-voice-media.so"));

        {
            auto room = media.createRoom();
            QVERIFY(media.loaded());
            QVERIFY(mapped("/libmirvane-voice-media.so"));
            QVERIFY(mapped("/libQt6Multimedia.so"));
            // The views reach the module's room through a plain QObject (the share's picture,
            // whether display capture is offered).
            QObject *asSeenByViews = room.get();
            QCOMPARE(asMediaRoom(asSeenByViews), room.get());
            // Changes reach the loaded module while a room plays.
            settings.setOutputVolume(40);
            settings.setOutputDeviceId(QStringLiteral("no-such-speakers"));
        }
        settings.setMicDeviceId(QStringLiteral("no-such-microphone"));

        // Loaded once per process; the microphone test's input opens exact devices only.
        QString error;
        const VoiceMediaModuleEntry *entry = loadVoiceMediaModule(path, &error);
        QVERIFY2(entry, qPrintable(error));
        QVERIFY(!entry->openMeterInput(QStringLiteral("no-such-microphone")));
    }
};

QTEST_GUILESS_MAIN(TestVoiceMediaModule)
#include "test_voice_media_module.moc"
