// Push-to-talk end to end on a real X server (Xvfb) and a real session bus: the host's key
// grab, driven by xdotool while another window has the focus, and the D-Bus talk control,
// both reach the voice service and open and close its microphone.
#include "host/shortcuts/push_to_talk_rig.h"
#include "support/await_task.h"

#include <QTest>
#include <QWidget>

using namespace mirvane;
using namespace mirvane::host;
using namespace mirvane::testing;

class TestGlobalShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X display (with-xvfb.sh)");
        // Another program's window has the focus: ours has none.
        m_other.setWindowTitle(QStringLiteral("another window"));
        m_other.resize(300, 200);
        m_other.show();
        m_other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_other));
    }

    void heldKeyOpensTheMicrophone_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("lock"); // a lock key switched on around the press
        QTest::newRow("default") << "Alt+Shift+V" << "alt+shift+v" << "";
        QTest::newRow("num lock on") << "Alt+Shift+V" << "alt+shift+v" << "Num_Lock";
        QTest::newRow("caps lock on") << "CommandOrControl+F9" << "ctrl+F9" << "Caps_Lock";
        QTest::newRow("single letter") << "Q" << "q" << "";
    }
    void heldKeyOpensTheMicrophone()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, keys);
        QFETCH(QString, lock);
        Rig rig;
        QVERIFY(rig.shortcuts.canGrabKeys());
        rig.settings.setPushToTalkShortcut(shortcut);
        rig.registration->start();
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.settings.pushToTalkRegistrationStatus(), QStringLiteral("registered"));
        QVERIFY(test::awaitTask(rig.voiceService->joinVoiceChannel(QStringLiteral("c1"))));
        QVERIFY(!rig.microphoneOn());
        QVERIFY(rig.voice.isMuted());
        if (!lock.isEmpty())
            QVERIFY(xdotool({QStringLiteral("key"), lock}));

        QVERIFY(xdotool({QStringLiteral("keydown"), keys}));
        QTRY_VERIFY(rig.microphoneOn());
        QVERIFY(!rig.voice.isMuted());
        QVERIFY(rig.voice.pushToTalkPressed());
        // Held past the auto-repeat delay: still one press.
        QTest::qWait(900);
        QVERIFY(xdotool({QStringLiteral("keyup"), keys}));
        QTRY_VERIFY(!rig.microphoneOn());
        QVERIFY(rig.voice.isMuted());
        QTest::qWait(100);
        QCOMPARE(rig.keyStates, (QList<bool>{true, false}));
        QTRY_VERIFY(m_other.isActiveWindow()); // the focus stays with the other window

        if (!lock.isEmpty())
            QVERIFY(xdotool({QStringLiteral("key"), lock}));
        rig.registration->stop();
    }

    // Another program holding the combination: registering fails and the microphone stays closed.
    void aCombinationTakenElsewhereFails()
    {
        GlobalShortcutService other{GlobalShortcutService::Options{}};
        QVERIFY(test::awaitTask(other.registerShortcuts({QStringLiteral("Alt+Shift+V")}, [](const ShortcutEvent &) {})).value_or(false));
        Rig rig;
        rig.registration->start();
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.settings.pushToTalkRegistrationStatus(), QStringLiteral("error"));
        QVERIFY(!rig.registration->registered());
        QVERIFY(test::awaitTask(rig.voiceService->joinVoiceChannel(QStringLiteral("c1"))));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt+shift+v")}));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+shift+v")}));
        QTest::qWait(200);
        QVERIFY(!rig.microphoneOn());
        // Once the other program lets go it can be taken.
        QVERIFY(test::awaitTask(other.unregisterShortcuts({QStringLiteral("Alt+Shift+V")})).value_or(false));
        rig.settings.setPushToTalkShortcut(QStringLiteral("Alt+Shift+B"));
        rig.settings.setPushToTalkShortcut(QStringLiteral("Alt+Shift+V"));
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.settings.pushToTalkRegistrationStatus(), QStringLiteral("registered"));
    }

    // StartTalking and StopTalking on the session bus, from another process.
    void talkControlOnTheSessionBus()
    {
        Rig rig;
        QVERIFY(rig.shortcuts.talkControlPublished());
        rig.registration->start();
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QVERIFY(test::awaitTask(rig.voiceService->joinVoiceChannel(QStringLiteral("c1"))));
        QVERIFY(!rig.microphoneOn());
        QVERIFY(talkOverBus("StartTalking"));
        QTRY_VERIFY(rig.microphoneOn());
        QVERIFY(talkOverBus("StopTalking"));
        QTRY_VERIFY(!rig.microphoneOn());
        // In open-mic mode the control has nothing to do.
        rig.settings.setVoiceActivationMode(QStringLiteral("open-mic"));
        QVERIFY(test::awaitTask(rig.registration->sync()));
        rig.keyStates.clear();
        QVERIFY(talkOverBus("StopTalking"));
        QTest::qWait(100);
        QCOMPARE(rig.keyStates, QList<bool>());
    }

private:
    QWidget m_other;
};

QTEST_MAIN(TestGlobalShortcuts)
#include "test_global_shortcuts.moc"
