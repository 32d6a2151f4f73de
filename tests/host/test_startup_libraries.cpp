// The real program started signed out to the sign-in view maps none of the audio libraries:
// Qt Multimedia, the sound server's client, protobuf and the media library come with the
// voice media module on first use (the voice end-to-end test sees them arrive on a join).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestStartupLibraries : public QObject {
    Q_OBJECT
private slots:
    void signInViewMapsNoAudioLibrary()
    {
        const QDir build(qEnvironmentVariable("MIRVANE_BUILD_DIR"));
        // The module is there to be loaded: its absence is not what keeps it out.
        QVERIFY(QFile::exists(build.filePath(QStringLiteral("libmirvane-voice-media.so"))));

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("MIRVANE_TRACE_STARTUP"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("mirvane.startup.info=true"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(build.filePath(QStringLiteral("mirvane")), {});
        QVERIFY(program.waitForStarted());
        QByteArray log;
        QTRY_VERIFY2_WITH_TIMEOUT((log += program.readAllStandardError()).contains("sign-in first frame"),
                                  log.constData(), 30000);

        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("/libQt6Quick.so")); // the maps are read right
        for (const char *library : {"/libmirvane-voice-media.so", "/libQt6Multimedia.so", "/libpulse.so",
                                    "/libprotobuf-lite.so", "/livekit_ffi.so", "/libsndfile.so"})
            QVERIFY2(!mapped.contains(library), library);
        program.kill();
        program.waitForFinished(3000);
    }
};

QTEST_GUILESS_MAIN(TestStartupLibraries)
#include "test_startup_libraries.moc"
