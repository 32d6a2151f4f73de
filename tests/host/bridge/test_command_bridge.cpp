/*
 * Drives CommandBridge through its invoke coroutine. Only names in the own-command table are
 * accepted. Each command's arguments are checked against their declared shape before any handler
 * or tray sink runs. Tray state is applied synchronously on the event-loop thread, even when
 * invoked from another thread. Commands with no handler or a throwing handler answer their own
 * fixed error text, and several calls in flight at once each get their own result. Handlers are
 * installed with setTaskHandler and setTrayMenuStateSink before invoke, and QCoro::waitFor runs
 * each returned task to completion.
 */
#include "client/host/host_protocol.h"
#include "host/bridge/blocking_pool.h"
#include "host/bridge/command_arguments.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/command_table.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <vector>

#include <QCoroTimer>

using namespace mirvane;

namespace {

// JSON fixtures write "/" as "\/": moc reads "//" inside a raw string as a comment.
QJsonObject parseObject(const char *json)
{
    // Invalid JSON yields an empty object here, so a typo in a fixture shows up as a
    // missing-argument error rather than a parse failure.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Answers with the arguments it was given, after `delayMs`. A plain function rather than a
// capturing lambda: a coroutine must not rely on a closure that may die while it waits.
QCoro::Task<CommandResult> echoAfter(QJsonObject args, int delayMs, int *running, int *mostRunning)
{
    // running counts calls between entry and resumption, and mostRunning keeps its peak. A peak
    // above one proves that calls overlapped instead of running one after another.
    ++*running;
    *mostRunning = std::max(*mostRunning, *running);
    // The timer lives in the coroutine frame, so it survives the suspension at co_await and fires
    // from the event loop that waitFor spins.
    QTimer timer;
    timer.start(delayMs);
    co_await timer;
    --*running;
    co_return CommandResult::success(args);
}

} // namespace

class TestCommandBridge : public QObject {
    Q_OBJECT
private slots:
    void unknownCommandsAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        // The rows are an empty name, a different letter case, a trailing space and a name outside
        // the table. Matching is exact, and the error text appends the name as given.
        QTest::newRow("empty") << "";
        QTest::newRow("other case") << "Sync_Tray_Menu_State";
        QTest::newRow("trailing space") << "open_external_url ";
        QTest::newRow("not an own command") << "read_file";
    }
    void unknownCommandsAreRefused()
    {
        QFETCH(QString, command);
        CommandBridge bridge;
        bool trayTouched = false;
        // The sink is installed so that a tray command wrongly matched by name would show up as
        // trayTouched.
        bridge.setTrayMenuStateSink([&](bool, const QString &) { return trayTouched = true; });
        const CommandResult result = QCoro::waitFor(bridge.invoke(command, {}));
        QCOMPARE(result.error, std::optional<QString>(QStringLiteral("Bilinmeyen komut: ") + command));
        QVERIFY(!trayTouched);
    }

    void argumentsAreCheckedBeforeTheCommandRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QString>("error"); // empty: the command runs

        const QString download = hostproto::downloadAttachmentToPath;
        const QString upload = hostproto::uploadPresignedPost;
        const QString open = hostproto::openExternalUrl;
        const QString check = hostproto::checkForAppUpdate;
        const QString missing = QStringLiteral("Eksik komut argümanı: ");
        const QString invalid = QStringLiteral("Geçersiz komut argümanı: ");
        // These members are shared by the upload rows and lack only fileBytes. Each row closes the
        // object with its own fileBytes.
        const QByteArray uploadBase = "\"url\":\"https://s.example/u\",\"fields\":{\"key\":\"k\"},\"fileName\":\"a.txt\"";

        QTest::newRow("download ok") << download << QByteArray(R"({"url":"https:\/\/x/a","fileName":"a"})") << "";
        // With both url and fileName absent, the error names url. Members are checked in
        // declaration order, and only the first failure is reported.
        QTest::newRow("download, nothing given: first declared") << download << QByteArray("{}") << missing + "url";
        QTest::newRow("download, fileName missing") << download << QByteArray(R"({"url":"https:\/\/x/a"})") << missing + "fileName";
        QTest::newRow("download, url a number") << download << QByteArray(R"({"url":5,"fileName":"a"})") << invalid + "url";
        // A null member counts as present but of the wrong type, so it is reported as invalid, not
        // missing.
        QTest::newRow("download, url null") << download << QByteArray(R"({"url":null,"fileName":"a"})") << invalid + "url";
        // Names match exactly, so file_name does not stand in for fileName.
        QTest::newRow("download, snake-case name") << download << QByteArray(R"({"url":"https:\/\/x/a","file_name":"a"})") << missing + "fileName";
        QTest::newRow("open, url an array") << open << QByteArray(R"({"url":["https:\/\/x"]})") << invalid + "url";
        QTest::newRow("open, extra members ignored") << open << QByteArray(R"({"url":"https:\/\/x","target":1})") << "";

        // fileBytes must be an array of integers from 0 to 255. [0,1,255] and [] pass. 256, -1,
        // 1.5, a string element, a base64 string and an object are each rejected.
        QTest::newRow("upload ok") << upload << "{" + uploadBase + R"(,"fileBytes":[0,1,255]})" << "";
        QTest::newRow("upload, empty file") << upload << "{" + uploadBase + R"(,"fileBytes":[]})" << "";
        QTest::newRow("upload, byte 256") << upload << "{" + uploadBase + R"(,"fileBytes":[0,256]})" << invalid + "fileBytes";
        QTest::newRow("upload, byte -1") << upload << "{" + uploadBase + R"(,"fileBytes":[-1]})" << invalid + "fileBytes";
        QTest::newRow("upload, byte 1.5") << upload << "{" + uploadBase + R"(,"fileBytes":[1.5]})" << invalid + "fileBytes";
        QTest::newRow("upload, byte as text") << upload << "{" + uploadBase + R"(,"fileBytes":["1"]})" << invalid + "fileBytes";
        QTest::newRow("upload, bytes as text") << upload << "{" + uploadBase + R"(,"fileBytes":"AAE="})" << invalid + "fileBytes";
        QTest::newRow("upload, bytes as object") << upload << "{" + uploadBase + R"(,"fileBytes":{"0":1}})" << invalid + "fileBytes";
        QTest::newRow("upload, bytes missing") << upload << "{" + uploadBase + "}" << missing + "fileBytes";
        // fields must be an object whose values are all strings. A single number or null among
        // strings fails the whole member, while an empty object passes.
        QTest::newRow("upload, field value a number")
            << upload << QByteArray(R"({"url":"u","fields":{"a":"b","n":1},"fileName":"f","fileBytes":[]})") << invalid + "fields";
        QTest::newRow("upload, field value null")
            << upload << QByteArray(R"({"url":"u","fields":{"a":null},"fileName":"f","fileBytes":[]})") << invalid + "fields";
        QTest::newRow("upload, fields an array")
            << upload << QByteArray(R"({"url":"u","fields":["a"],"fileName":"f","fileBytes":[]})") << invalid + "fields";
        QTest::newRow("upload, no fields at all is fine")
            << upload << QByteArray(R"({"url":"u","fields":{},"fileName":"f","fileBytes":[]})") << "";

        // The update check declares no arguments, so any members given are ignored.
        QTest::newRow("update check takes nothing") << check << QByteArray("{}") << "";
        QTest::newRow("update check ignores members") << check << QByteArray(R"({"force":true})") << "";
    }
    void argumentsAreCheckedBeforeTheCommandRuns()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, args);
        QFETCH(QString, error);
        CommandBridge bridge;
        bool ran = false;
        // setTaskHandler returns true for these task commands. The handler only sets ran, so ran
        // tells whether validation let the call through.
        QVERIFY(bridge.setTaskHandler(command, [&](QJsonObject) -> QCoro::Task<CommandResult> {
            ran = true;
            co_return CommandResult::success(QStringLiteral("ran"));
        }));
        const CommandResult result = QCoro::waitFor(bridge.invoke(command, parseObject(args.constData())));
        if (error.isEmpty()) {
            // On failure the message shows the error text that was returned instead of success.
            QVERIFY2(result.ok(), qPrintable(result.error.value_or(QString())));
            QVERIFY(ran);
        } else {
            QCOMPARE(result.error, std::optional<QString>(error));
            QVERIFY(!ran);
        }
    }

    void trayStateArgumentsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QString>("error");
        // isAuthenticated must be a real JSON bool, so the text "true" and the number 1 both fail.
        // presencePreference must be present and not null.
        QTest::newRow("flag as text") << QByteArray(R"({"isAuthenticated":"true","presencePreference":"dnd"})")
                                      << "Geçersiz komut argümanı: isAuthenticated";
        QTest::newRow("flag as number") << QByteArray(R"({"isAuthenticated":1,"presencePreference":"dnd"})")
                                        << "Geçersiz komut argümanı: isAuthenticated";
        QTest::newRow("preference missing") << QByteArray(R"({"isAuthenticated":true})")
                                            << "Eksik komut argümanı: presencePreference";
        QTest::newRow("preference null") << QByteArray(R"({"isAuthenticated":true,"presencePreference":null})")
                                         << "Geçersiz komut argümanı: presencePreference";
    }
    void trayStateArgumentsAreChecked()
    {
        QFETCH(QByteArray, args);
        QFETCH(QString, error);
        CommandBridge bridge;
        bool trayTouched = false;
        bridge.setTrayMenuStateSink([&](bool, const QString &) { return trayTouched = true; });
        const CommandResult result = QCoro::waitFor(bridge.invoke(hostproto::syncTrayMenuState, parseObject(args.constData())));
        QCOMPARE(result.error, std::optional<QString>(error));
        QVERIFY(!trayTouched);
    }

    void validatedArgumentsReadBack()
    {
        const QJsonObject args = parseObject(R"({"fields":{"Content-Type":"text/plain","key":"a/b"},"fileBytes":[0,127,128,255]})");
        // The values 0, 127, 128 and 255 come back as the four raw bytes 00 7f 80 ff, so values
        // above 127 keep their unsigned byte value.
        QCOMPARE(byteListArgument(args, QStringLiteral("fileBytes")), QByteArray("\x00\x7f\x80\xff", 4));
        // The slash in "a/b" arrives plain because the fixture's \/ is only a JSON escape.
        const auto fields = stringMapArgument(args, QStringLiteral("fields"));
        QCOMPARE(fields.size(), 2);
        QVERIFY(fields.contains(std::pair(QStringLiteral("Content-Type"), QStringLiteral("text/plain"))));
        QVERIFY(fields.contains(std::pair(QStringLiteral("key"), QStringLiteral("a/b"))));
    }

    void trayStateIsAppliedAtOnce_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("menu updated") << true;
        QTest::newRow("menu item failed") << false;
    }
    void trayStateIsAppliedAtOnce()
    {
        QFETCH(bool, applied);
        CommandBridge bridge;
        std::optional<std::pair<bool, QString>> seen;
        QThread *ranOn = nullptr;
        bridge.setTrayMenuStateSink([&](bool isAuthenticated, const QString &preference) {
            ranOn = QThread::currentThread();
            seen = std::pair(isAuthenticated, preference);
            return applied;
        });
        QJsonObject args{{QStringLiteral("isAuthenticated"), true}, {QStringLiteral("presencePreference"), QStringLiteral("busy")}};
        // invoke is called without waitFor, so isReady right afterwards shows that the sink ran
        // inside the call itself.
        auto task = bridge.invoke(hostproto::syncTrayMenuState, args);
        // Done before the caller gets back to the event loop.
        QVERIFY(task.isReady());
        QCOMPARE(seen, std::optional(std::pair(true, QStringLiteral("busy"))));
        QCOMPARE(ranOn, QCoreApplication::instance()->thread());
        const CommandResult result = QCoro::waitFor(std::move(task));
        if (applied) {
            QVERIFY(result.ok());
            // Success carries a null value. A false from the sink becomes the fixed tray-failure
            // text instead.
            QVERIFY(result.value.isNull());
        } else {
            QCOMPARE(result.error, std::optional<QString>(QStringLiteral("Tray menüsü güncellenemedi.")));
        }
    }

    void trayStateFromAnotherThreadIsAppliedOnTheEventLoopThread()
    {
        CommandBridge bridge;
        QThread *ranOn = nullptr;
        bridge.setTrayMenuStateSink([&](bool, const QString &) {
            ranOn = QThread::currentThread();
            return true;
        });
        std::optional<CommandResult> result;
        // The worker blocks in its own waitFor while QTRY_VERIFY spins the main event loop. That
        // lets the bridge run the sink on the main thread, as the final check requires.
        QThread *worker = QThread::create([&] {
            QJsonObject args{{QStringLiteral("isAuthenticated"), true}, {QStringLiteral("presencePreference"), QStringLiteral("idle")}};
            result = QCoro::waitFor(bridge.invoke(hostproto::syncTrayMenuState, args));
        });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        // The worker is deleted only after it finished, because its lambda holds references to
        // bridge and result, both locals of this test.
        delete worker;
        QVERIFY(result && result->ok());
        QCOMPARE(ranOn, QCoreApplication::instance()->thread());
    }

    void trayStateWithoutTrayFails()
    {
        CommandBridge bridge;
        QJsonObject args{{QStringLiteral("isAuthenticated"), false}, {QStringLiteral("presencePreference"), QStringLiteral("online")}};
        // With no sink installed, the call fails with the same text as a sink that returns false.
        const CommandResult result = QCoro::waitFor(bridge.invoke(hostproto::syncTrayMenuState, args));
        QCOMPARE(result.error, std::optional<QString>(QStringLiteral("Tray menüsü güncellenemedi.")));
    }

    void trayStateIsNotATask()
    {
        CommandBridge bridge;
        const auto answer = [](QJsonObject) -> QCoro::Task<CommandResult> { co_return CommandResult::success(); };
        // setTaskHandler refuses the tray command, whose behaviour comes only through the sink,
        // and also any name outside the table.
        QVERIFY(!bridge.setTaskHandler(hostproto::syncTrayMenuState, answer));
        QVERIFY(!bridge.setTaskHandler(QStringLiteral("read_file"), answer));
    }

    void commandsWithoutBehaviourAnswerTheirErrorText_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("download") << QString(hostproto::downloadAttachmentToPath)
                                  << QByteArray(R"({"url":"https:\/\/x/a","fileName":"a"})") << "Dosya indirilemedi.";
        QTest::newRow("upload") << QString(hostproto::uploadPresignedPost)
                                << QByteArray(R"({"url":"u","fields":{},"fileName":"f","fileBytes":[]})")
                                << "Yükleme istemcisi hazırlanamadı.";
        QTest::newRow("open link") << QString(hostproto::openExternalUrl) << QByteArray(R"({"url":"https:\/\/x"})")
                                   << "Bağlantı açılamadı.";
        QTest::newRow("update check") << QString(hostproto::checkForAppUpdate) << QByteArray("{}")
                                      << "Updater yapılandırması okunamadı.";
        QTest::newRow("update install") << QString(hostproto::installAppUpdate) << QByteArray("{}")
                                        << "Updater yapılandırması okunamadı.";
    }
    void commandsWithoutBehaviourAnswerTheirErrorText()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, args);
        QFETCH(QString, error);
        CommandBridge bridge;
        // With no handler installed, each command answers its own fixed text.
        QCOMPARE(QCoro::waitFor(bridge.invoke(command, parseObject(args.constData()))).error, std::optional<QString>(error));

        // A behaviour that throws still answers its caller, with the same text.
        bridge.setTaskHandler(command, [](QJsonObject) -> QCoro::Task<CommandResult> {
            // The throw comes after a real suspension, so the exception leaves a resumed coroutine
            // and not the synchronous start of the call.
            QTimer timer;
            timer.start(1);
            co_await timer;
            throw std::runtime_error("boom");
        });
        QCOMPARE(QCoro::waitFor(bridge.invoke(command, parseObject(args.constData()))).error, std::optional<QString>(error));
    }

    void theTableHoldsExactlyTheOwnCommands()
    {
        QStringList names;
        for (const CommandShape &entry : ownCommands())
            names.append(entry.name);
        // Sorting makes the comparison independent of the table's order, and the exact list rules
        // out both extra and missing entries.
        names.sort();
        QCOMPARE(names, QStringList({"check_for_app_update", "download_attachment_to_path", "install_app_update",
                                     "open_external_url", "sync_tray_menu_state", "upload_presigned_post"}));
    }

    void commandsInFlightAtOnceAnswerTheirOwnCallers()
    {
        CommandBridge bridge;
        int running = 0;
        int mostRunning = 0;
        // The first call takes longest, so replies come back in the opposite order.
        bridge.setTaskHandler(hostproto::openExternalUrl, [&](QJsonObject args) {
            const int delay = args.value(QStringLiteral("delay")).toInt();
            // echoAfter gets pointers to the test's counters so every call updates the same
            // running and mostRunning.
            return echoAfter(args, delay, &running, &mostRunning);
        });
        // Blocking work on the pool, with the event loop free meanwhile.
        bridge.setTaskHandler(hostproto::downloadAttachmentToPath, [](QJsonObject args) -> QCoro::Task<CommandResult> {
            const QString name = args.value(QStringLiteral("fileName")).toString();
            // name is captured by value because the lambda runs on a pool thread after this
            // coroutine has suspended.
            auto work = [name] {
                QThread::msleep(30);
                const bool offMainThread = QThread::currentThread() != QCoreApplication::instance()->thread();
                return offMainThread ? name : QStringLiteral("ran on the main thread");
            };
            // co_await suspends until the work returns from the pool. The answer text shows
            // whether the work ran on the main thread instead.
            const QString answer = co_await onBlockingPool(std::move(work));
            co_return CommandResult::success(answer);
        });

        std::vector<QCoro::Task<CommandResult>> calls;
        for (int i = 0; i < 4; ++i) {
            // Call i waits 80 - 20 * i ms, which is 80, 60, 40 and 20 ms for i = 0 to 3. Call 3
            // finishes first and call 0 last.
            QJsonObject args{{QStringLiteral("url"), QStringLiteral("https://x/%1").arg(i)},
                             {QStringLiteral("delay"), 80 - 20 * i}};
            calls.push_back(bridge.invoke(hostproto::openExternalUrl, args));
        }
        for (int i = 0; i < 2; ++i) {
            QJsonObject args{{QStringLiteral("url"), QStringLiteral("https://x")},
                             {QStringLiteral("fileName"), QStringLiteral("file-%1").arg(i)}};
            calls.push_back(bridge.invoke(hostproto::downloadAttachmentToPath, args));
        }
        // It is checked right after the invokes, with no waiting, so every echo handler ran up to
        // its co_await inside invoke and all four overlap.
        QCOMPARE(mostRunning, 4);

        for (int i = 0; i < 4; ++i) {
            // The calls are awaited in call order although they complete in reverse. Each result
            // must carry its own url, so replies are not mixed up between callers.
            const CommandResult result = QCoro::waitFor(std::move(calls[i]));
            QVERIFY(result.ok());
            QCOMPARE(result.value.toObject().value(QStringLiteral("url")).toString(), QStringLiteral("https://x/%1").arg(i));
        }
        for (int i = 0; i < 2; ++i)
            QCOMPARE(QCoro::waitFor(std::move(calls[4 + i])).value.toString(), QStringLiteral("file-%1").arg(i));
        // running back at 0 shows that every echo reached its decrement after resuming.
        QCOMPARE(running, 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandBridge)
#include "test_command_bridge.moc"
