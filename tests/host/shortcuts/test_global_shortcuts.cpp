// Push-to-talk end to end on a real X server (Xvfb) and a real session bus: the host's key
// grab, driven by xdotool while another window has the focus, and the D-Bus talk control,
// both reach the voice service and open and close its microphone.
#include "client/api/recording_transport.h"
#include "client/pushtotalk/shortcut_registration.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/voice/scripted_room.h"
#include "client/voice/voice_service.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/host_event_bus.h"
#include "host/desktop_host_services.h"
#include "host/links/deep_link_service.h"
#include "host/notifications/freedesktop_notification_service.h"
#include "host/shortcuts/global_shortcut_service.h"
#include "host/shortcuts/talk_control_object.h"
#include "support/await_task.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace mirvane;
using namespace mirvane::host;

namespace {

const QString me = QStringLiteral("u-me");

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xdotool(const QStringList &arguments) { return run(QStringLiteral("xdotool"), arguments); }

bool talkOverBus(const char *method)
{
    return run(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                QStringLiteral("--dest=") + QLatin1String(TalkControlObject::serviceName),
                QLatin1String(TalkControlObject::objectPath),
                QStringLiteral("com.pelm.mirvane.PushToTalk.") + QLatin1String(method)});
}

// The host services as the host assembles them, and a voice service in a scripted room in
// push-to-talk mode, with the shortcut registration between them.
struct Rig {
    HostEventBus events;
    CommandBridge commands;
    DeepLinkService deepLinks{{}, events};
    FreedesktopNotificationService notifications;
    GlobalShortcutService shortcuts{GlobalShortcutService::Options{}};
    DesktopHostServices services{commands, events, deepLinks, notifications, nullptr};

    testing::RecordingTransport rest;
    VoiceStore voice;
    WorkspaceStore workspace;
    MemoryKeyValueStorage persistent;
    SettingsStore settings{&persistent};
    ToastStore toasts;
    MemoryKeyValueStorage runStorage;
    testing::ScriptedMedia media;
    std::unique_ptr<VoiceService> voiceService;
    QList<bool> keyStates;
    std::unique_ptr<ShortcutRegistration> registration;

    Rig()
    {
        services.setGlobalShortcuts(&shortcuts);
        media.localIdentity = me;
        workspace.setChannels(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                                                 {QStringLiteral("type"), QStringLiteral("voice")}}});
        workspace.setMembers(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("userId"), me}}});
        rest.replies.insert(QStringLiteral("/channels/c1/voice/join"),
                            ApiReply::success(QJsonObject{{QStringLiteral("url"), QStringLiteral("wss://media.test")},
                                                          {QStringLiteral("token"), QStringLiteral("tok")},
                                                          {QStringLiteral("participants"), QJsonArray{}}}));
        voiceService = std::make_unique<VoiceService>(VoiceServiceDependencies{
            rest, voice, workspace, settings, toasts, runStorage, media,
            [] { return std::optional<QJsonObject>(QJsonObject{{QStringLiteral("id"), me}}); }});
        settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        registration = std::make_unique<ShortcutRegistration>(&services, settings, [this](bool pressed) {
            keyStates << pressed;
            voiceService->setPushToTalkActive(pressed);
        });
    }
    // The microphone as the room has it: the last on/off the voice service applied.
    bool microphoneOn() const
    {
        const QStringList calls = media.room ? media.room->calls : QStringList();
        for (qsizetype i = calls.size() - 1; i >= 0; --i) {
            if (calls.at(i) == QLatin1String("mic on"))
                return true;
            if (calls.at(i) == QLatin1String("mic off"))
                return false;
        }
        return false;
    }
};

} // namespace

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
        QVERIFY(other.registerShortcuts({QStringLiteral("Alt+Shift+V")}, [](const ShortcutEvent &) {}));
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
        QVERIFY(other.unregisterShortcuts({QStringLiteral("Alt+Shift+V")}));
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
