// Push-to-talk on the client side: the capture rules, the text form and its display,
// and the registration loop against a host whose registrations can be held open.
#include "client/i18n/translate.h"
#include "client/pushtotalk/push_to_talk_capture.h"
#include "client/pushtotalk/shortcut_registration.h"
#include "client/pushtotalk/shortcut_text.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "support/await_task.h"
#include "support/in_memory_host_services.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Looks up a key through i18n::translate, so expected error texts come from the same catalogue the
// code under test reads instead of being hard-coded.
QString t(const char *key) { return i18n::translate(QString::fromLatin1(key)); }

// A host that logs every registration call and, while `hold` is set, keeps each
// registration open until the test lets it finish.
class GatedHost final : public QObject, public testing::InMemoryHostServices {
    Q_OBJECT
public:
    // While true, each registerGlobalShortcuts call polls every 5 ms until `finished` reaches its
    // ticket. Tests raise `finished` by one to let the oldest held call go.
    bool hold = false;
    // Each entry is "register " or "unregister " plus the comma-joined shortcuts, in call order,
    // so tests can compare the exact sequence of host calls.
    QStringList calls;
    int open = 0; // registrations in progress

    // Logs the call, counts it as open and records the peak in maxOpen before any waiting, so
    // overlapping registrations show up as maxOpen above 1. Tickets start at 1: the first call
    // passes once finished is 1. Only after the wait does it decrement open and delegate to the
    // in-memory host, so the combination becomes registered when the call is let through, not when
    // it is made.
    QCoro::Task<bool> registerGlobalShortcuts(QStringList shortcuts,
                                              std::function<void(const ShortcutEvent &)> handler) override
    {
        calls << QStringLiteral("register ") + shortcuts.join(u',');
        ++open;
        maxOpen = std::max(maxOpen, open);
        const int ticket = ++issued;
        // With hold false the loop is skipped and no timer wait happens before delegating.
        while (hold && finished < ticket)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --open;
        const bool done = co_await InMemoryHostServices::registerGlobalShortcuts(shortcuts, std::move(handler));
        co_return done;
    }
    // Unregistration is logged and passed straight through, never held, so only registrations can
    // be left open.
    QCoro::Task<bool> unregisterGlobalShortcuts(QStringList shortcuts) override
    {
        calls << QStringLiteral("unregister ") + shortcuts.join(u',');
        const bool done = co_await InMemoryHostServices::unregisterGlobalShortcuts(shortcuts);
        co_return done;
    }
    // Keeps just the latest callback. The returned unsubscribe empties `talk`, which
    // stopDuringARegistration checks.
    Unsubscribe onTalkControl(std::function<void(bool)> callback) override
    {
        talk = std::move(callback);
        return [this] { talk = nullptr; };
    }
    // Simulates the host's talk control. It does nothing while no one is subscribed, so events
    // sent after unsubscribing reach no key state.
    void emitTalk(bool pressed)
    {
        if (talk)
            talk(pressed);
    }
    // Highest value `open` has reached; 1 means registrations never overlapped.
    int maxOpen = 0;
    int issued = 0;   // registrations asked for
    int finished = 0; // registrations let through
    std::function<void(bool)> talk;
};

// A settings store in push-to-talk mode and a registration whose key state is recorded.
struct Rig {
    MemoryKeyValueStorage storage;
    SettingsStore settings{&storage};
    GatedHost host;
    // Every value passed to the registration's key callback: true for pressed, false for released.
    // This includes the releases the registration sends by itself on failure, mode change or stop.
    QList<bool> keyStates;
    std::unique_ptr<ShortcutRegistration> registration;

    // Sets the voice mode before the registration is built, so it sees push-to-talk from the
    // start. withHost false passes a null host to reach the desktop-only path.
    explicit Rig(bool withHost = true, const QString &mode = QStringLiteral("push-to-talk"))
    {
        settings.setVoiceActivationMode(mode);
        registration = std::make_unique<ShortcutRegistration>(withHost ? &host : nullptr, settings,
                                                               [this](bool pressed) { keyStates << pressed; });
    }
    // The states these tests see are "idle", "registered", "error" and "unsupported".
    QString status() const { return settings.pushToTalkRegistrationStatus(); }
    QString error() const { return settings.pushToTalkRegistrationError(); }
};

} // namespace

// Runs without a GUI. It covers the pure capture and display rules, the PushToTalkCapture model
// over SettingsStore, and ShortcutRegistration against GatedHost.
class TestPushToTalk : public QObject {
    Q_OBJECT
private slots:
    // Pins LANG before any test runs, so locale-dependent results do not vary with the machine
    // running them.
    void initTestCase() { qputenv("LANG", "en_US.UTF-8"); }

    // The rows pin down several rules. Escape without modifiers cancels, and a modifier key alone
    // needs a primary key. Meta and Control both become CommandOrControl, and modifiers come out
    // in the order CommandOrControl, Alt, Shift. Letters are upper-cased, Backtab is written as
    // Tab, and non-ASCII letters and punctuation are unsupported.
    void captureRules_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shortcut");
        using O = pushtotalk::CaptureOutcome;
        // Modifiers are kept as plain ints to fit the int column; captureRules turns them back
        // with fromInt.
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier, meta = Qt::MetaModifier;
        QTest::newRow("escape alone cancels") << int(Qt::Key_Escape) << 0 << "" << int(O::Cancelled) << "";
        QTest::newRow("control with escape is a shortcut")
            << int(Qt::Key_Escape) << ctrl << "" << int(O::Captured) << "CommandOrControl+Escape";
        QTest::newRow("alt alone") << int(Qt::Key_Alt) << alt << "" << int(O::NeedsPrimaryKey) << "";
        QTest::newRow("control alone") << int(Qt::Key_Control) << ctrl << "" << int(O::NeedsPrimaryKey) << "";
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << shift << "" << int(O::NeedsPrimaryKey) << "";
        QTest::newRow("meta alone") << int(Qt::Key_Meta) << meta << "" << int(O::NeedsPrimaryKey) << "";
        QTest::newRow("control shift F12")
            << int(Qt::Key_F12) << (ctrl | shift) << "" << int(O::Captured) << "CommandOrControl+Shift+F12";
        // Shift|Meta|Alt with V gives CommandOrControl+Alt+Shift+V: Meta maps to CommandOrControl
        // and the output order ignores the flag order.
        QTest::newRow("meta counts as control, fixed order")
            << int(Qt::Key_V) << (shift | meta | alt) << "V" << int(O::Captured) << "CommandOrControl+Alt+Shift+V";
        QTest::newRow("single letter") << int(Qt::Key_Q) << 0 << "q" << int(O::Captured) << "Q";
        QTest::newRow("digit") << int(Qt::Key_7) << alt << "7" << int(O::Captured) << "Alt+7";
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << int(O::Captured) << "F1";
        QTest::newRow("space") << int(Qt::Key_Space) << ctrl << " " << int(O::Captured) << "CommandOrControl+Space";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << "" << int(O::Captured) << "PageDown";
        // Keypad Enter, whose text is a carriage return, still comes out as the named key Enter.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 0 << "\r" << int(O::Captured) << "Enter";
        QTest::newRow("shift tab") << int(Qt::Key_Backtab) << shift << "" << int(O::Captured) << "Shift+Tab";
        QTest::newRow("arrow") << int(Qt::Key_Left) << alt << "" << int(O::Captured) << "Alt+Left";
        QTest::newRow("letter with a diacritic") << int(Qt::Key_Udiaeresis) << 0 << "ü" << int(O::UnsupportedKey) << "";
        QTest::newRow("dotless i") << int(Qt::Key_unknown) << 0 << "ı" << int(O::UnsupportedKey) << "";
        QTest::newRow("punctuation") << int(Qt::Key_Comma) << ctrl << "," << int(O::UnsupportedKey) << "";
        QTest::newRow("shifted digit is punctuation") << int(Qt::Key_Exclam) << shift << "!" << int(O::UnsupportedKey) << "";
        // With key code 0 the text decides: " x " is trimmed and upper-cased to X.
        QTest::newRow("unknown code, ascii text") << 0 << 0 << " x " << int(O::Captured) << "X";
    }
    // Kind is compared as an int because the data column stores the enum that way.
    void captureRules()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, shortcut);
        const auto outcome = pushtotalk::captureKey(key, Qt::KeyboardModifiers::fromInt(modifiers), text);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.shortcut, shortcut);
    }

    // Parts are joined with " + ". CommandOrControl shows as Ctrl, except for the "macos" and
    // "MacIntel" platform strings, which show Cmd and Option for Alt. Empty or blank input gives
    // an empty string.
    void display_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("shown");
        QTest::newRow("linux") << "CommandOrControl+Shift+F12" << "debian" << "Ctrl + Shift + F12";
        QTest::newRow("macos") << "CommandOrControl+Shift+F12" << "macos" << "Cmd + Shift + F12";
        QTest::newRow("mac alt") << "CommandOrControl+Alt+V" << "MacIntel" << "Cmd + Option + V";
        QTest::newRow("windows alt stays") << "Alt+Shift+V" << "windows" << "Alt + Shift + V";
        QTest::newRow("single key") << "Q" << "debian" << "Q";
        QTest::newRow("empty") << "" << "debian" << "";
        QTest::newRow("blank") << "  " << "macos" << "";
    }
    void display()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, platform);
        QFETCH(QString, shown);
        QCOMPARE(pushtotalk::displayShortcut(shortcut, platform), shown);
    }

    // The settings block: capture mode, its errors and the line under the shortcut.
    void captureInTheSettings()
    {
        // Fresh in-memory storage, so the shortcut is the default Alt+Shift+V, which both displays
        // show.
        MemoryKeyValueStorage storage;
        SettingsStore settings(&storage);
        settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        PushToTalkCapture capture(settings, QStringLiteral("debian"));
        QCOMPARE(capture.shortcutDisplay(), QStringLiteral("Alt + Shift + V"));
        QCOMPARE(capture.defaultDisplay(), QStringLiteral("Alt + Shift + V"));
        QVERIFY(!capture.captureKey(Qt::Key_A, 0)); // not capturing: not taken

        capture.startCapture();
        QVERIFY(capture.capturing());
        // A modifier alone is consumed, but capture stays open with an error status.
        QVERIFY(capture.captureKey(Qt::Key_Alt, Qt::AltModifier));
        QVERIFY(capture.capturing());
        QCOMPARE(capture.statusKey(), QStringLiteral("pushToTalk.primaryKeyRequired"));
        QVERIFY(capture.statusIsError());
        QVERIFY(capture.captureKey(Qt::Key_Comma, 0, QStringLiteral(",")));
        QCOMPARE(capture.statusKey(), QStringLiteral("pushToTalk.unsupportedKey"));
        // A complete combination is saved to the settings, ends capture and clears the capture
        // error.
        QVERIFY(capture.captureKey(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier));
        QVERIFY(!capture.capturing());
        QCOMPARE(settings.pushToTalkShortcut(), QStringLiteral("CommandOrControl+Shift+F12"));
        QCOMPARE(capture.shortcutDisplay(), QStringLiteral("Ctrl + Shift + F12"));
        QCOMPARE(capture.captureErrorKey(), QString());

        // Escape cancels and says so until the next capture; the shortcut stays.
        capture.startCapture();
        QVERIFY(capture.captureKey(Qt::Key_Escape, 0));
        QVERIFY(!capture.capturing());
        QCOMPARE(capture.statusKey(), QStringLiteral("pushToTalk.captureCancelled"));
        QCOMPARE(settings.pushToTalkShortcut(), QStringLiteral("CommandOrControl+Shift+F12"));
        // Starting a new capture clears the cancelled message.
        capture.startCapture();
        QCOMPARE(capture.captureErrorKey(), QString());

        // Leaving the button ends capture; the registration line shows again.
        capture.endCapture();
        QVERIFY(!capture.capturing());
        // Outside capture, the status follows the registration state: a message key for
        // "registered", and for "error" no key but the stored error text.
        settings.setPushToTalkRegistrationState(QStringLiteral("registered"));
        QCOMPARE(capture.statusKey(), QStringLiteral("settings.audio.pushToTalkRegistered"));
        QVERIFY(!capture.statusIsError());
        settings.setPushToTalkRegistrationState(QStringLiteral("error"), t("pushToTalk.registerFailed"));
        QCOMPARE(capture.statusKey(), QString());
        QCOMPARE(capture.statusText(), t("pushToTalk.registerFailed"));
        QVERIFY(capture.statusIsError());

        // Switching to open mic ends capture and clears its error.
        capture.startCapture();
        capture.captureKey(Qt::Key_Shift, Qt::ShiftModifier);
        // The mode change alone ends capture; the test makes no call on the capture object.
        settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        QVERIFY(!capture.capturing());
        QCOMPARE(capture.captureErrorKey(), QString());

        capture.resetShortcut();
        QCOMPARE(settings.pushToTalkShortcut(), QStringLiteral("Alt+Shift+V"));
    }

    // With a null host, start reports "unsupported" with the desktop-only text, and stop brings
    // the state back to idle.
    void withoutTheDesktopHost()
    {
        Rig rig(false);
        rig.registration->start();
        QCOMPARE(rig.status(), QStringLiteral("unsupported"));
        QCOMPARE(rig.error(), t("pushToTalk.desktopOnly"));
        rig.registration->stop();
        QCOMPARE(rig.status(), QStringLiteral("idle"));
    }

    void registersAndDrivesTheKey()
    {
        Rig rig;
        rig.registration->start();
        // awaitTask drives the returned task to completion; QVERIFY checks its result.
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.status(), QStringLiteral("registered"));
        QCOMPARE(rig.host.registeredShortcuts(), QStringList{QStringLiteral("Alt+Shift+V")});
        rig.host.emitShortcut(QStringLiteral("Alt+Shift+V"), ShortcutState::Pressed);
        rig.host.emitShortcut(QStringLiteral("Alt+Shift+V"), ShortcutState::Released);
        QCOMPARE(rig.keyStates, (QList<bool>{true, false}));

        // The same shortcut again only re-confirms.
        rig.host.calls.clear();
        // Status is forced to idle and the shortcut is unchanged, so sync must make no host calls
        // yet restore "registered" from the registration's own record.
        rig.settings.setPushToTalkRegistrationState(QStringLiteral("idle"));
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.host.calls, QStringList());
        QCOMPARE(rig.status(), QStringLiteral("registered"));

        // A new shortcut: the old one goes first.
        rig.settings.setPushToTalkShortcut(QStringLiteral(" CommandOrControl+F9 ")); // this host answers at once
        // Changing the setting re-registers without an explicit sync. The spaces around "
        // CommandOrControl+F9 " are trimmed, and the old shortcut is unregistered before the new
        // one is registered.
        QCOMPARE(rig.host.calls, (QStringList{QStringLiteral("unregister Alt+Shift+V"),
                                              QStringLiteral("register CommandOrControl+F9")}));
        // The old combination's events no longer reach the key.
        rig.keyStates.clear();
        rig.host.emitShortcut(QStringLiteral("Alt+Shift+V"), ShortcutState::Pressed);
        QCOMPARE(rig.keyStates, QList<bool>());

        // Open mic: unregistered, key released, idle.
        rig.host.calls.clear();
        // Leaving push-to-talk unregisters and sends one release, so a key held at that moment
        // does not stay pressed.
        rig.settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        QCOMPARE(rig.host.calls, QStringList{QStringLiteral("unregister CommandOrControl+F9")});
        QCOMPARE(rig.keyStates, QList<bool>{false});
        QCOMPARE(rig.status(), QStringLiteral("idle"));

        // No shortcut in push-to-talk mode.
        rig.settings.setPushToTalkShortcut(QString());
        rig.settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        QCOMPARE(rig.status(), QStringLiteral("error"));
        QCOMPARE(rig.error(), t("pushToTalk.shortcutRequired"));
        QVERIFY(rig.host.registeredShortcuts().isEmpty());
    }

    void aFailedRegistrationReleasesTheKey()
    {
        Rig rig;
        // Marks the default combination as taken on the host, so its registration fails.
        rig.host.heldElsewhere.insert(QStringLiteral("Alt+Shift+V"));
        rig.registration->start(); // this host answers at once
        QCOMPARE(rig.status(), QStringLiteral("error"));
        QCOMPARE(rig.error(), t("pushToTalk.registerFailed"));
        QCOMPARE(rig.keyStates, QList<bool>{false});
        QCOMPARE(rig.registration->registered(), std::nullopt);
        // The host's talk control still works in push-to-talk mode, and only there.
        rig.host.emitTalk(true);
        rig.host.emitTalk(false);
        // The leading false is the release sent on failure; the talk control then adds true and
        // false.
        QCOMPARE(rig.keyStates, (QList<bool>{false, true, false}));
        rig.settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        // After switching to open mic and syncing, talk-control events no longer reach the key.
        QVERIFY(test::awaitTask(rig.registration->sync()));
        rig.keyStates.clear();
        rig.host.emitTalk(true);
        QCOMPARE(rig.keyStates, QList<bool>());
    }

    // Changes while a registration is in progress end with exactly one more pass, on the
    // last value, and never two registrations at once.
    void changesDuringARegistrationFoldIntoOnePass()
    {
        Rig rig;
        rig.host.hold = true;
        rig.registration->start(); // registration of Alt+Shift+V now open
        // The first registration is held inside the host.
        QCOMPARE(rig.host.open, 1);
        rig.settings.setPushToTalkShortcut(QStringLiteral("F1"));
        rig.settings.setPushToTalkShortcut(QStringLiteral("F2"));
        rig.settings.setPushToTalkShortcut(QStringLiteral("F3"));
        bool waited = false;
        [](ShortcutRegistration &registration, bool &done) -> QCoro::Task<void> {
            co_await registration.sync();
            done = true;
        }(*rig.registration, waited);
        // sync cannot complete while a registration is still held.
        QVERIFY(!waited);
        // Lets ticket 1 through. The registration then unregisters Alt+Shift+V and opens a single
        // further registration for the last value, F3, skipping F1 and F2.
        ++rig.host.finished;
        QTRY_COMPARE(rig.host.open, 1); // the one more pass
        // Lets the second registration, for F3, through.
        ++rig.host.finished;
        QTRY_VERIFY(waited);
        QCOMPARE(rig.host.calls, (QStringList{QStringLiteral("register Alt+Shift+V"),
                                              QStringLiteral("unregister Alt+Shift+V"),
                                              QStringLiteral("register F3")}));
        QCOMPARE(rig.host.maxOpen, 1);
        QCOMPARE(rig.host.registeredShortcuts(), QStringList{QStringLiteral("F3")});
        QCOMPARE(rig.status(), QStringLiteral("registered"));
    }

    // Sign-out while the host is still registering: the combination is given back once the
    // host answers, and the status stays idle.
    void stopDuringARegistration()
    {
        Rig rig;
        rig.host.hold = true;
        rig.registration->start();
        // Stops while the registration is held: the state goes to idle and a release is sent at
        // once.
        rig.registration->stop();
        QCOMPARE(rig.status(), QStringLiteral("idle"));
        QCOMPARE(rig.keyStates, QList<bool>{false});
        // Letting the held call finish registers the combination in the host, after which the
        // registration unregisters it.
        ++rig.host.finished;
        QTRY_COMPARE(rig.host.calls, (QStringList{QStringLiteral("register Alt+Shift+V"),
                                                  QStringLiteral("unregister Alt+Shift+V")}));
        QVERIFY(rig.host.registeredShortcuts().isEmpty());
        QCOMPARE(rig.status(), QStringLiteral("idle"));
        // Stop also drops the talk-control subscription.
        QVERIFY(!rig.host.talk); // the talk control is no longer followed

        // Started again, it registers afresh.
        rig.host.hold = false;
        rig.registration->start();
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.host.registeredShortcuts(), QStringList{QStringLiteral("Alt+Shift+V")});
        // Destroying the registration unregisters the combination before reset returns.
        rig.registration.reset(); // going away gives it back
        QVERIFY(rig.host.registeredShortcuts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPushToTalk)
#include "test_push_to_talk.moc"
