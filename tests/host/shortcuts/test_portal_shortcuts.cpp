// Push-to-talk on a Wayland session: the host binds the shortcut through the desktop
// portal's GlobalShortcuts interface (a fake portal on the test's private session bus) and
// its Activated/Deactivated signals open and close the voice service's microphone. A portal
// without the interface leaves the registration failed while the D-Bus talk control works.
#include "client/i18n/translate.h"
#include "fake_shortcuts_portal.h"
#include "host/shortcuts/push_to_talk_rig.h"
#include "support/await_task.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::host;
using namespace mirvane::testing;

// Each portal test starts its own FakeShortcutsPortal under a distinct connection name on the
// private bus. It then builds a Rig with the options detected from the environment that
// initTestCase sets.
class TestPortalShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs a private session bus (with-dbus.sh)");
        // A compositor named is enough to count as Wayland.
        qputenv("WAYLAND_DISPLAY", "wayland-mirvane-test");
        // Removed so that only WAYLAND_DISPLAY decides the session kind that sessionOptions()
        // detects.
        qunsetenv("XDG_SESSION_TYPE");
    }

    void waylandSessionsUseThePortal()
    {
        // In a Wayland session, X key grabs are off and the portal is used instead.
        const GlobalShortcutService::Options options = GlobalShortcutService::sessionOptions();
        QVERIFY(!options.useX11);
        QVERIFY(options.usePortal);
        GlobalShortcutService service(options);
        QVERIFY(!service.canGrabKeys());
        QVERIFY(service.usesPortal());
    }

    void portalKeysOpenTheMicrophone()
    {
        FakeShortcutsPortal portal(QStringLiteral("portal-with-shortcuts"));
        QVERIFY(portal.publish(true));
        // sessionOptions() gives portal options here, so registration goes through the fake.
        Rig rig(GlobalShortcutService::sessionOptions());
        rig.settings.setPushToTalkShortcut(QStringLiteral("CommandOrControl+Shift+F9"));
        rig.registration->start();
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.settings.pushToTalkRegistrationStatus(), QStringLiteral("registered"));
        // Exactly one bind, for one shortcut. The id is the accelerator text from settings, and
        // the preferred trigger is its portal form.
        QCOMPARE(portal.bindings.size(), 1);
        const PortalShortcutList bound = portal.bindings.constFirst().shortcuts;
        QCOMPARE(bound.size(), 1);
        QCOMPARE(bound.constFirst().id, QStringLiteral("CommandOrControl+Shift+F9"));
        QCOMPARE(bound.constFirst().properties.value(QStringLiteral("preferred_trigger")).toString(),
                 QStringLiteral("CTRL+SHIFT+F9"));
        // A non-empty description is required; its wording is not checked.
        QVERIFY(!bound.constFirst().properties.value(QStringLiteral("description")).toString().isEmpty());

        QVERIFY(test::awaitTask(rig.voiceService->joinVoiceChannel(QStringLiteral("c1"))));
        QVERIFY(!rig.microphoneOn());
        // No session is named, so the signal uses the only binding's session.
        portal.activate(QStringLiteral("CommandOrControl+Shift+F9"));
        QTRY_VERIFY(rig.microphoneOn());
        QVERIFY(rig.voice.pushToTalkPressed());
        portal.deactivate(QStringLiteral("CommandOrControl+Shift+F9"));
        QTRY_VERIFY(!rig.microphoneOn());
        // One Activated and one Deactivated must give exactly one press and one release.
        QCOMPARE(rig.keyStates, (QList<bool>{true, false}));

        // A new combination is bound in a session of its own; the old session's keys are ignored.
        const QString oldSession = portal.bindings.constFirst().session;
        // The fake's session path depends only on the caller's name and session_handle_token. A
        // differing path for the second bind therefore means the client sent a new token.
        rig.settings.setPushToTalkShortcut(QStringLiteral("Alt+Space"));
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.settings.pushToTalkRegistrationStatus(), QStringLiteral("registered"));
        QCOMPARE(portal.bindings.size(), 2);
        QVERIFY(portal.bindings.constLast().session != oldSession);
        QCOMPARE(portal.bindings.constLast().shortcuts.constFirst().properties.value(QStringLiteral("preferred_trigger")),
                 QVariant(QStringLiteral("ALT+space")));
        // Activated on the old session must be ignored; the wait gives a wrongly accepted press
        // time to reach the room.
        portal.activate(QStringLiteral("Alt+Space"), oldSession);
        QTest::qWait(200);
        QVERIFY(!rig.microphoneOn());
        // The default session is now the second binding's.
        portal.activate(QStringLiteral("Alt+Space"));
        QTRY_VERIFY(rig.microphoneOn());
        portal.deactivate(QStringLiteral("Alt+Space"));
        QTRY_VERIFY(!rig.microphoneOn());
        rig.registration->stop();
    }

    void portalWithoutTheInterfaceFails()
    {
        FakeShortcutsPortal portal(QStringLiteral("portal-without-shortcuts"));
        // The portal path exists but has no GlobalShortcuts slots.
        QVERIFY(portal.publish(false));
        Rig rig(GlobalShortcutService::sessionOptions());
        rig.registration->start();
        QVERIFY(test::awaitTask(rig.registration->sync()));
        QCOMPARE(rig.settings.pushToTalkRegistrationStatus(), QStringLiteral("error"));
        // Compared against the translation of pushToTalk.registerFailed, so the check follows the
        // active language.
        QCOMPARE(rig.settings.pushToTalkRegistrationError(), i18n::translate(QStringLiteral("pushToTalk.registerFailed")));
        // No BindShortcuts reached the fake, since the exported object has none.
        QVERIFY(portal.bindings.isEmpty());
        // The talk control on the bus still works.
        QVERIFY(rig.shortcuts.talkControlPublished());
        QVERIFY(test::awaitTask(rig.voiceService->joinVoiceChannel(QStringLiteral("c1"))));
        QVERIFY(talkOverBus("StartTalking"));
        QTRY_VERIFY(rig.microphoneOn());
        QVERIFY(talkOverBus("StopTalking"));
        QTRY_VERIFY(!rig.microphoneOn());
    }
};

QTEST_MAIN(TestPortalShortcuts)
#include "test_portal_shortcuts.moc"
