// The capture and publish choices of a screen share start, from the user's preferences.
#include "client/voice/screen_share_options.h"

#include "client/i18n/translate.h"
#include "client/state/voice_store.h"

#include <QTest>

using namespace mirvane;

// Checks the capture and publish options derived from the preferences and the texts shown for the
// profile and the capture surface.
class TestScreenShareOptions : public QObject {
    Q_OBJECT
private slots:
    // Each resolution at 30 and 60 fps: at 30 fps the hint is text up to 900p and detail at 1080p,
    // at 60 fps it is always motion, and the bitrate grows with both.
    void optionsFollowResolutionAndFrameRate_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("frameRate");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("bitrate");
        QTest::newRow("720p30") << QStringLiteral("720p") << 30 << QSize(1280, 720) << QStringLiteral("text") << 2500000;
        QTest::newRow("720p60") << QStringLiteral("720p") << 60 << QSize(1280, 720) << QStringLiteral("motion") << 4000000;
        QTest::newRow("900p30") << QStringLiteral("900p") << 30 << QSize(1600, 900) << QStringLiteral("text") << 3500000;
        QTest::newRow("900p60") << QStringLiteral("900p") << 60 << QSize(1600, 900) << QStringLiteral("motion") << 5500000;
        QTest::newRow("1080p30") << QStringLiteral("1080p") << 30 << QSize(1920, 1080) << QStringLiteral("detail") << 5000000;
        QTest::newRow("1080p60") << QStringLiteral("1080p") << 60 << QSize(1920, 1080) << QStringLiteral("motion") << 8000000;
    }
    void optionsFollowResolutionAndFrameRate()
    {
        QFETCH(QString, resolution);
        QFETCH(int, frameRate);
        QFETCH(QSize, size);
        QFETCH(QString, hint);
        QFETCH(int, bitrate);
        // Both audio choices run so that includeAudio is seen to pass straight through without
        // changing size, hint or bitrate.
        for (const bool audio : {false, true}) {
            ScreenSharePreferences preferences;
            preferences.resolution = resolution;
            preferences.frameRate = frameRate;
            preferences.includeAudio = audio;
            preferences.contentHint = QStringLiteral("stale"); // derived again, never taken as stored
            // The capture keeps the chosen window source as given, checked through its id.
            const ScreenSource source{ScreenSource::Kind::Window, QStringLiteral("77"), QStringLiteral("Editor")};
            const ScreenShareCapture capture = screenshare::captureOptions(preferences, source);
            QCOMPARE(QSize(capture.width, capture.height), size);
            QCOMPARE(capture.frameRate, frameRate);
            QCOMPARE(capture.contentHint, hint);
            QCOMPARE(capture.includeAudio, audio);
            QCOMPARE(capture.source.id, QStringLiteral("77"));
            // The publish frame rate is the chosen frame rate; only the bitrate comes from the
            // table.
            const ScreenSharePublish publish = screenshare::publishOptions(preferences);
            QCOMPARE(publish.maxBitrate, bitrate);
            QCOMPARE(publish.maxFramerate, frameRate);
            // withDerivedHint replaces the stale stored hint with the same hint that
            // captureOptions derives.
            QCOMPARE(screenshare::withDerivedHint(preferences).contentHint, hint);
        }
    }

    void profileAndSurfaceTexts()
    {
        ScreenSharePreferences preferences;
        // Default preferences are 1080p at 30 fps.
        QCOMPARE(screenshare::profileText(preferences), QStringLiteral("1080p • 30 FPS"));
        // Builds the translation key for a surface, so the labels are compared with whatever the
        // translation table holds rather than with fixed words.
        const auto t = [](const char *surface) { return i18n::translate(QStringLiteral("voice.screenShare.surface.") + QLatin1String(surface)); };
        QCOMPARE(screenshare::surfaceLabel(QStringLiteral("window")), t("window"));
        QCOMPARE(screenshare::surfaceLabel(QStringLiteral("monitor")), t("monitor"));
        QCOMPARE(screenshare::surfaceLabel(QStringLiteral("browser")), t("browser"));
        // An empty name and an unknown name like x11 both fall back to the default label.
        QCOMPARE(screenshare::surfaceLabel(QString()), t("default"));
        QCOMPARE(screenshare::surfaceLabel(QStringLiteral("x11")), t("default"));
    }
};

QTEST_GUILESS_MAIN(TestScreenShareOptions)
#include "test_screen_share_options.moc"
