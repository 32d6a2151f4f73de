// The client's update flow: the start-up screen's phases from the host's answers and
// progress events, the safety timer, retry and skip; and the settings' updates section.
#include "client/host/host_protocol.h"
#include "client/i18n/localization_context.h"
#include "client/i18n/translate.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/updates/byte_count.h"
#include "client/updates/startup_update.h"
#include "client/updates/update_settings.h"
#include "host/bridge/host_event_payloads.h"
#include "support/in_memory_host_services.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <QCoroSignal>

using namespace mirvane;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

QJsonObject payload(const char *kind, QJsonValue version, QJsonValue contentLength, QJsonValue chunk, QJsonValue downloaded)
{
    return {{s("kind"), s(kind)}, {s("version"), version}, {s("contentLength"), contentLength},
            {s("chunkLength"), chunk}, {s("downloadedBytes"), downloaded}};
}

const QJsonValue null(QJsonValue::Null);

QVariantMap lastToast(const ToastStore &toasts)
{
    const QVariantList all = toasts.toasts();
    return all.isEmpty() ? QVariantMap() : all.last().toMap();
}

// A host whose update commands answer as the test says; an install can be held open.
struct ScriptedUpdater : QObject {
    Q_OBJECT
public:
    testing::InMemoryHostServices host;
    CommandResult checkAnswer = CommandResult::success();
    bool holdCheck = false;
    CommandResult installAnswer = CommandResult::failure(s("Güncelleme indirilemedi veya kurulamadı."));
    bool holdInstall = false;
    int checks = 0;
    int installs = 0;

    ScriptedUpdater()
    {
        host.commandBridge.setTaskHandler(QString(hostproto::checkForAppUpdate), [this](QJsonObject) -> QCoro::Task<CommandResult> {
            ++checks;
            if (holdCheck)
                co_await qCoro(this, &ScriptedUpdater::release);
            co_return checkAnswer;
        });
        host.commandBridge.setTaskHandler(QString(hostproto::installAppUpdate), [this](QJsonObject) -> QCoro::Task<CommandResult> {
            ++installs;
            if (holdInstall)
                co_await qCoro(this, &ScriptedUpdater::release);
            co_return installAnswer;
        });
    }
    void progress(const QJsonObject &event)
    {
        OrderedJsonObject ordered;
        for (auto it = event.begin(); it != event.end(); ++it)
            ordered.add(it.key(), it.value());
        host.eventBus.send(QString(hostproto::updaterProgressEvent), ordered);
        QCoreApplication::processEvents();
    }
    static CommandResult offer(const char *version, const char *notes)
    {
        return CommandResult::success(QJsonObject{{s("version"), s(version)}, {s("currentVersion"), s("0.1.4")},
                                                  {s("notes"), notes ? QJsonValue(s(notes)) : null},
                                                  {s("pubDate"), s("2026-12-01T10:00:00Z")}});
    }

signals:
    void release();
};

} // namespace

class TestStartupUpdate : public QObject {
    Q_OBJECT

    SettingsStore m_settings{nullptr};
    // Announces language changes, as in the client.
    i18n::LocalizationContext m_localization{&m_settings};

private slots:
    void initTestCase()
    {
        i18n::useSettingsStore(&m_settings);
        m_settings.setLocalePreference(s("en"));
    }
    void cleanupTestCase() { i18n::useSettingsStore(nullptr); }

    void byteCounts_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << s("0 B");
        QTest::newRow("negative") << -5.0 << s("0 B");
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << s("0 B");
        QTest::newRow("bytes") << 1023.0 << s("1023 B");
        QTest::newRow("kilobytes") << 1536.0 << s("1.5 KB");
        QTest::newRow("megabytes") << 5.0 * 1024 * 1024 << s("5.0 MB");
        QTest::newRow("gigabyte") << 1073741824.0 << s("1.0 GB");
        QTest::newRow("stays in GB") << 3.0 * 1024 * 1024 * 1024 * 1024 << s("3072.0 GB");
    }
    void byteCounts()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatByteCount(bytes), text);
    }

    // Each progress payload, applied to a state that is downloading 0.1.5 with 100 of 1000
    // bytes: the phase, bar, detail and meta that follow.
    void progressPayloads_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("meta");
        QTest::newRow("started, size known")
            << payload("started", s("0.1.6"), 2048, null, 0) << s("downloading") << 8
            << s("Downloading the update...") << s("0% complete");
        QTest::newRow("started, size unknown")
            << payload("started", s("0.1.6"), null, null, 0) << s("downloading") << 8
            << s("Downloading the update...") << s("0% complete");
        QTest::newRow("progress with total")
            << payload("progress", s("0.1.5"), 2048, 512, 1536) << s("downloading") << 75
            << s("1.5 KB of 2.0 KB downloaded") << s("75% complete");
        QTest::newRow("progress keeps the earlier total")
            << payload("progress", null, null, 400, 500) << s("downloading") << 50
            << s("500 B of 1000 B downloaded") << s("50% complete");
        QTest::newRow("progress beyond the total")
            << payload("progress", null, 10, 400, 500) << s("downloading") << 100
            << s("500 B of 10 B downloaded") << s("100% complete");
        QTest::newRow("finished")
            << payload("finished", s("0.1.5"), null, null, null) << s("downloading") << 100
            << s("Installing the update. Mirvane will restart shortly.") << s("100% complete");
        QTest::newRow("error") << payload("error", s("0.1.5"), null, null, null) << s("error") << 10
                               << s("There was a problem downloading the update. Please try again.")
                               << s("You can try again or skip and continue.");
        QTest::newRow("unknown kind") << payload("paused", s("0.1.5"), null, null, null) << s("downloading") << 10
                                      << s("100 B of 1000 B downloaded") << s("10% complete");
    }
    void progressPayloads()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QString, phase);
        QFETCH(int, bar);
        QFETCH(QString, detail);
        QFETCH(QString, meta);
        StartupUpdateState state = StartupUpdateState::installing(s("0.1.5"), QString());
        state = applyUpdateProgress(state, payload("progress", null, 1000, 100, 100));
        const StartupUpdateState next = applyUpdateProgress(state, event);
        QCOMPARE(next.phase, phase);
        QCOMPARE(startupUpdateBarPercent(next).value_or(-1), bar);
        QCOMPARE(next.detail.display(), detail);
        QCOMPARE(startupUpdateMeta(next), meta);
    }

    // A server that announces no length: byte count so far, indeterminate bar, "preparing".
    void unannouncedDownload()
    {
        StartupUpdateState state = applyUpdateProgress(StartupUpdateState::checking(), payload("started", s("0.1.5"), null, null, 0));
        state = applyUpdateProgress(state, payload("progress", s("0.1.5"), null, 4096, 4096));
        QVERIFY(!startupUpdateBarPercent(state));
        QCOMPARE(state.detail.display(), s("4.0 KB downloaded"));
        QCOMPARE(startupUpdateMeta(state), s("Preparing the download"));
        QCOMPARE(startupUpdateTitle(state), s("Updating Mirvane · v0.1.5"));
    }

    void withoutTheHostItIsIdle()
    {
        StartupUpdate update(nullptr);
        QCOMPARE(update.phase(), s("idle"));
        update.start();
        QCOMPARE(update.phase(), s("idle"));
    }

    void nothingToInstallOrAFailedCheckLetsTheUserIn_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::newRow("no update") << false;
        QTest::newRow("check failed or timed out") << true;
    }
    void nothingToInstallOrAFailedCheckLetsTheUserIn()
    {
        QFETCH(bool, failed);
        ScriptedUpdater updater;
        updater.holdCheck = true;
        if (failed)
            updater.checkAnswer = CommandResult::failure(s("Güncelleme kontrolü zaman aşımına uğradı."));
        StartupUpdate update(&updater.host);
        // The phase reads "checking" before start() is called, so the start-up screen never
        // flashes "idle" while it waits for the host.
        QCOMPARE(update.phase(), s("checking")); // from the first frame inside the host
        update.start();
        QCOMPARE(update.title(), s("Getting Mirvane ready"));
        QCOMPARE(update.detail(), s("Checking for updates..."));
        QCOMPARE(update.meta(), s("Looking for a newer version"));
        QCOMPARE(update.barPercent(), -1);
        QVERIFY(update.canSkip() && !update.canRetry());
        emit updater.release();
        QTRY_COMPARE(update.phase(), s("idle"));
        QCOMPARE(updater.installs, 0);
    }

    void failedInstallOffersRetryAndSkip()
    {
        ScriptedUpdater updater;
        updater.checkAnswer = ScriptedUpdater::offer("0.1.5", "  Faster start  ");
        updater.holdInstall = true;
        StartupUpdate update(&updater.host);
        update.start();
        QTRY_COMPARE(update.phase(), s("downloading"));
        QCOMPARE(update.detail(), s("Faster start"));
        QCOMPARE(update.title(), s("Updating Mirvane · v0.1.5"));
        QCOMPARE(update.barPercent(), 8);
        QVERIFY(!update.canSkip() && !update.canRetry()); // no way out while downloading

        updater.progress(payload("started", s("0.1.5"), 1000, null, 0));
        updater.progress(payload("progress", s("0.1.5"), 1000, 600, 600));
        QCOMPARE(update.barPercent(), 60);
        QCOMPARE(update.meta(), s("60% complete"));

        emit updater.release(); // the install fails
        QTRY_COMPARE(update.phase(), s("error"));
        QCOMPARE(update.title(), s("The update could not be installed"));
        QCOMPARE(update.detail(), s("There was a problem downloading the update. Please try again."));
        QVERIFY(update.canRetry() && update.canSkip());

        // Retry runs the whole flow again; this time there is nothing newer.
        updater.checkAnswer = CommandResult::success();
        updater.holdInstall = false;
        update.retry();
        QTRY_COMPARE(update.phase(), s("idle"));
        QCOMPARE(updater.checks, 2);

        // Skip while checking: a newer version found afterwards is not installed.
        updater.checkAnswer = ScriptedUpdater::offer("0.1.5", nullptr);
        updater.holdCheck = true;
        update.retry();
        QCOMPARE(update.phase(), s("checking"));
        update.skip();
        QCOMPARE(update.phase(), s("idle"));
        emit updater.release();
        QTest::qWait(20);
        QCOMPARE(update.phase(), s("idle"));
        QCOMPARE(updater.installs, 1);
        updater.holdCheck = false;

        // Skip from the error phase.
        updater.checkAnswer = ScriptedUpdater::offer("0.1.5", nullptr);
        update.retry();
        QTRY_COMPARE(update.phase(), s("error"));
        update.skip();
        QCOMPARE(update.phase(), s("idle"));
    }

    void safetyTimerEndsASlowCheckButNotAnInstall()
    {
        ScriptedUpdater updater;
        updater.holdCheck = true;
        StartupUpdate update(&updater.host);
        update.setSafetyTimeout(50);
        QTest::ignoreMessage(QtWarningMsg, "[app] startup updater check exceeded safety timeout, skipping");
        updater.checkAnswer = ScriptedUpdater::offer("0.1.5", nullptr);
        update.start();
        QTRY_COMPARE(update.phase(), s("idle"));
        // The late answer does not pull the user back into an install.
        emit updater.release();
        QTest::qWait(20);
        QCOMPARE(update.phase(), s("idle"));
        QCOMPARE(updater.installs, 0);

        ScriptedUpdater installing;
        installing.checkAnswer = ScriptedUpdater::offer("0.1.5", nullptr);
        installing.holdInstall = true;
        StartupUpdate second(&installing.host);
        second.setSafetyTimeout(50);
        second.start();
        QTRY_COMPARE(second.phase(), s("downloading"));
        QTest::qWait(150);
        QCOMPARE(second.phase(), s("downloading"));
    }

    // Events reach a run only until it is stopped or retried.
    void stoppedFlowIgnoresEvents()
    {
        ScriptedUpdater updater;
        StartupUpdate update(&updater.host);
        update.start();
        QTRY_COMPARE(update.phase(), s("idle"));
        // An install started from the settings moves the screen of a finished check...
        updater.progress(payload("started", s("0.1.5"), null, null, 0));
        QCOMPARE(update.phase(), s("downloading"));
        updater.progress(payload("error", s("0.1.5"), null, null, null));
        QCOMPARE(update.phase(), s("error"));
        update.skip();
        // ...but not once the root went away.
        update.stop();
        updater.progress(payload("started", s("0.1.5"), null, null, 0));
        QCOMPARE(update.phase(), s("idle"));
    }

    void languageSwitchRetranslates()
    {
        ScriptedUpdater updater;
        updater.holdCheck = true;
        StartupUpdate update(&updater.host);
        update.start();
        QSignalSpy texts(&update, &StartupUpdate::textsChanged);
        m_settings.setLocalePreference(s("tr"));
        QVERIFY(!texts.isEmpty());
        QCOMPARE(update.detail(), i18n::translate(s("app.updater.startupChecking")));
        QVERIFY(update.detail() != s("Checking for updates..."));
        m_settings.setLocalePreference(s("en"));
        emit updater.release();
    }

    void settingsSection()
    {
        ToastStore toasts;
        UpdateSettings without(nullptr, toasts);
        QVERIFY(!without.available());
        QCOMPARE(without.currentVersion(), s("0.1.4"));
        without.check();
        QCOMPARE(lastToast(toasts).value(s("message")).toString(), s("Updates are only available in the desktop app."));

        ScriptedUpdater updater;
        UpdateSettings section(&updater.host, toasts);
        QVERIFY(section.available());
        section.check();
        QTRY_VERIFY(!section.checking());
        QCOMPARE(lastToast(toasts).value(s("message")).toString(), s("You are on the latest version."));
        QCOMPARE(lastToast(toasts).value(s("type")).toString(), s("success"));
        QVERIFY(!section.hasUpdate());

        updater.checkAnswer = CommandResult::failure(s("Güncelleme kontrolü yapılamadı."));
        section.check();
        QTRY_COMPARE(lastToast(toasts).value(s("message")).toString(), s("Could not check for updates."));

        updater.checkAnswer = ScriptedUpdater::offer("0.1.5", " Faster start ");
        section.check();
        QTRY_VERIFY(section.hasUpdate());
        QCOMPARE(section.updateVersion(), s("0.1.5"));
        QVERIFY2(section.updateSummary().startsWith(s("Published ")) && section.updateSummary().endsWith(s(" Faster start")),
                 qPrintable(section.updateSummary()));
        QCOMPARE(lastToast(toasts).value(s("message")).toString(), s("Version 0.1.5 is ready to install."));

        updater.holdInstall = true;
        section.install();
        QVERIFY(section.installing());
        QCOMPARE(lastToast(toasts).value(s("message")).toString(), s("Installing version 0.1.5. Mirvane will restart."));
        section.check(); // disabled while installing
        QCOMPARE(updater.checks, 3);
        emit updater.release();
        QTRY_VERIFY(!section.installing());
        QCOMPARE(lastToast(toasts).value(s("message")).toString(), s("The update could not be installed."));
        QCOMPARE(lastToast(toasts).value(s("type")).toString(), s("error"));

        updater.checkAnswer = ScriptedUpdater::offer("0.1.6", nullptr);
        section.check();
        QTRY_COMPARE(section.updateVersion(), s("0.1.6"));
        QCOMPARE(section.updateSummary().startsWith(s("Published ")), true);
        updater.checkAnswer = CommandResult::success(QJsonObject{{s("version"), s("0.1.7")}, {s("notes"), null}, {s("pubDate"), null}});
        section.check();
        QTRY_COMPARE(section.updateVersion(), s("0.1.7"));
        QCOMPARE(section.updateSummary(), s("A new version of Mirvane is available."));
    }
};

QTEST_MAIN(TestStartupUpdate)
#include "test_startup_update.moc"
