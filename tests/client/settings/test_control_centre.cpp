// The settings dialog's objects against a scripted service: which tab is shown, the
// profile's name, avatar, direct-message and unblock flows, the server mention rollback,
// the audio device listing with a fake device source, and the autostart toggle.
#include "../chat/scripted_transport.h"
#include "client/i18n/translate.h"
#include "client/settings/app_settings.h"
#include "client/settings/audio_device_choices.h"
#include "client/settings/audio_settings.h"
#include "client/settings/control_centre.h"
#include "client/settings/control_centre_tabs.h"
#include "client/settings/profile_settings.h"
#include "client/settings/server_mention_setting.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/friends_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "support/await_task.h"
#include "support/fake_audio_devices.h"
#include "support/autostart_host.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using testing::FakeAudioDevices;
using testing::ScriptedTransport;
using test::awaitTask;

namespace {

// Keeps only toasts whose "type" equals the given type, in the store's order, and returns their
// messages; an empty list means none matched. Tests compare whole lists, so both the count and the
// order of toasts are checked.
QStringList toastMessages(const ToastStore &toasts, const QString &type)
{
    QStringList out;
    for (const QVariant &toast : toasts.toasts()) {
        const QVariantMap map = toast.toMap();
        if (map.value("type").toString() == type)
            out << map.value("message").toString();
    }
    return out;
}

// Builds the user object the scripted service answers with. The id "u-me" and username "me" are
// fixed, and only the name, the direct-message policy and the avatar vary. The avatar defaults to
// JSON null, which is what the removal answer relies on to leave no avatar.
QJsonObject user(const QString &name, bool allowDirect = true, const QJsonValue &avatar = QJsonValue::Null)
{
    return QJsonObject{{"id", "u-me"}, {"username", "me"}, {"displayName", name}, {"avatarUrl", avatar},
                       {"allowDirectMessagesFromNonFriends", allowDirect}};
}

// The upload-session answer. Its objectKey "avatars/k" is what the finalise request must send
// back, and its publicUrl is the avatarUrl later answered by the complete step.
QJsonObject uploadSession()
{
    return QJsonObject{{"uploadUrl", "https://storage.test/up"}, {"fields", QJsonObject{{"key", "k"}}},
                       {"objectKey", "avatars/k"}, {"publicUrl", "https://cdn.test/k"}};
}

} // namespace

// One test object serves the whole run, so the three memory storages live across all test
// functions and every Profile built from this pointer shares them.
class TestControlCentre : public QObject {
    Q_OBJECT

    MemoryKeyValueStorage storage;
    // perRun and secrets go only to SessionTokens; storage is handed to both SessionTokens and
    // AuthStore.
    MemoryKeyValueStorage perRun;
    MemoryKeyValueStorage secrets;

private slots:
    // Pins the system language so the toast texts compared below are the English ones.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    // Each row gives the requested tab, whether a server is active, and the tab expected. The
    // fallback depends on what was asked for: "server" with no server falls back to "profile",
    // while an empty or unknown name falls back to "audio".
    void shownTab_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server without a server") << "server" << false << "profile";
        QTest::newRow("server with a server") << "server" << true << "server";
        QTest::newRow("default") << "" << false << "audio";
        QTest::newRow("unknown") << "billing" << true << "audio";
        QTest::newRow("profile") << "profile" << false << "profile";
        QTest::newRow("app") << "app" << true << "app";
    }
    void shownTab()
    {
        QFETCH(QString, wanted);
        QFETCH(bool, server);
        QFETCH(QString, shown);
        // The second check ties the two functions together: "server" is listed as visible exactly
        // when a server is active.
        QCOMPARE(controlcentre::shownTab(wanted, server), shown);
        QCOMPARE(controlcentre::visibleTabs(server).contains("server"), server);
    }

    // Opened at `server` from the friends home: the profile tab and no server button; the
    // server tab offered once a server is active, and left for the profile when it goes.
    void serverTabFollowsTheActiveServer()
    {
        WorkspaceStore workspace;
        ControlCentre centre(workspace);
        // With no active server, asking for "server" opens the profile tab, and tabs() omits
        // "server".
        centre.openAt("server");
        QVERIFY(centre.isOpen());
        QCOMPARE(centre.tab(), "profile");
        QCOMPARE(centre.tabs(), QStringList({"profile", "audio", "app"}));
        // A tab that is not in tabs() is ignored rather than shown.
        centre.showTab("server"); // not offered
        QCOMPARE(centre.tab(), "profile");

        // Activating a server emits tabsChanged once. Clearing it emits again, so the count is 2,
        // and in the same step it moves the shown tab from "server" back to "profile".
        QSignalSpy tabs(&centre, &ControlCentre::tabsChanged);
        workspace.setActiveServer("s-1");
        QCOMPARE(tabs.size(), 1);
        centre.showTab("server");
        QCOMPARE(centre.tab(), "server");
        workspace.setActiveServer(QString());
        QCOMPARE(centre.tab(), "profile");
        QCOMPARE(tabs.size(), 2);
        centre.close();
        QVERIFY(!centre.isOpen());
    }

    void nameIsTrimmedLimitedAndNeverBlank()
    {
        // The name field can never hold more than 64 characters, and an all-blank value can
        // neither be enabled for saving nor sent: saveDisplayName resolves to false and no request
        // is recorded.
        Profile p(this);
        p.settings.setDisplayName("   ");
        QVERIFY(!p.settings.canSaveName());
        QVERIFY(!awaitTask(p.settings.saveDisplayName()).value());
        QVERIFY(p.rest.requests.isEmpty());

        // 70 characters are cut to 64 on entry, before any save is tried.
        p.settings.setDisplayName(QString(70, u'x'));
        QCOMPARE(p.settings.displayName().size(), 64);
        p.settings.setDisplayName("  Deniz  ");
        // saveName starts the request without awaiting it. While it is in flight, savingName is
        // true and canSaveName is false, so a second save cannot start; the request body carries
        // the trimmed name.
        p.settings.saveName();
        QVERIFY(p.settings.savingName());
        QVERIFY(!p.settings.canSaveName());
        QCOMPARE(p.rest.paths(), QStringList{"PATCH /users/me"});
        QCOMPARE(p.rest.requests[0]->request.body->toObject(), QJsonObject({{"displayName", "Deniz"}}));
        // Answering request 0 updates the auth user from the reply, including the avatarUrl that
        // was never sent, and the edit field is filled again from the stored name.
        p.rest.answerJson(0, user("Deniz", true, "https://cdn.test/a.png"));
        QCOMPARE(p.auth.user()->value("displayName").toString(), "Deniz");
        QCOMPARE(p.auth.user()->value("avatarUrl").toString(), "https://cdn.test/a.png");
        QCOMPARE(p.settings.displayName(), "Deniz"); // refilled from the new name
        QCOMPARE(toastMessages(p.toasts, "success"), QStringList{"Profile updated"});

        // The second save is request 1. A 500 leaves an error toast and makes saving possible
        // again.
        p.settings.saveName();
        p.rest.fail(1, 500);
        QCOMPARE(toastMessages(p.toasts, "error"), QStringList{"The profile could not be updated."});
        QVERIFY(p.settings.canSaveName());
    }

    // The toggle moves only with the answer, and the answer's value is what holds.
    void directMessagesMoveAfterTheAnswer()
    {
        Profile p(this);
        QVERIFY(p.settings.allowDirectMessages());
        // The toggle sends the inverse of the current value. The shown value stays true while the
        // request is pending.
        p.settings.toggleDirectMessages();
        QCOMPARE(p.rest.requests[0]->request.body->toObject(),
                 QJsonObject({{"allowDirectMessagesFromNonFriends", false}}));
        QVERIFY(p.settings.directMessagesSaving());
        QVERIFY(p.settings.allowDirectMessages());
        // The reply carries false, and the shown value is taken from it.
        p.rest.answerJson(0, user("Me", false));
        QVERIFY(!p.settings.allowDirectMessages());
        QCOMPARE(toastMessages(p.toasts, "success"), QStringList{"Only friends can message you now"});

        // The failed second toggle leaves the value at the false that was last answered.
        p.settings.toggleDirectMessages();
        p.rest.fail(1, 500);
        QVERIFY(!p.settings.allowDirectMessages());
        QCOMPARE(toastMessages(p.toasts, "error"), QStringList{"The message setting could not be changed."});
    }

    // Session, storage post, finalise; the same file a second time uploads again.
    void sameAvatarFileUploadsTwice()
    {
        Profile p(this);
        QTemporaryDir dir;
        const QString path = dir.filePath("me.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Eight bytes, which is the size the upload-session request must report below.
        file.write(QByteArray::fromHex("89504e470d0a1a0a"));
        file.close();

        // Each round records two requests, so `first` is 0 in the first round and 2 in the second.
        for (int round = 0; round < 2; ++round) {
            p.settings.uploadAvatar(QUrl::fromLocalFile(path));
            QVERIFY(p.settings.avatarBusy());
            const qsizetype first = p.rest.requests.size() - 1;
            QCOMPARE(p.rest.paths().at(first), "POST /users/me/avatar/upload-session");
            const QJsonObject asked = p.rest.requests[first]->request.body->toObject();
            QCOMPARE(asked.value("fileName").toString(), "me.png");
            QCOMPARE(asked.value("contentType").toString(), "image/png");
            QCOMPARE(asked.value("size").toInt(), 8);
            // Answering the session runs the injected uploader, which records the file name in
            // p.uploads, and then posts the complete request at index first + 1 with the session's
            // objectKey.
            p.rest.answerJson(first, uploadSession());
            QCOMPARE(p.rest.paths().at(first + 1), "POST /users/me/avatar/complete");
            QCOMPARE(p.rest.requests[first + 1]->request.body->toObject().value("objectKey").toString(), "avatars/k");
            p.rest.answerJson(first + 1, user("Me", true, "https://cdn.test/k"));
            QVERIFY(!p.settings.avatarBusy());
        }
        // The uploader ran once per round with the same name, so a repeated file is not skipped.
        QCOMPARE(p.uploads, QStringList({"me.png", "me.png"}));
        QCOMPARE(p.auth.user()->value("avatarUrl").toString(), "https://cdn.test/k");
        QCOMPARE(toastMessages(p.toasts, "success"), QStringList({"Avatar updated", "Avatar updated"}));

        // The storage refusing the file: no finalise, the failure toast, not busy.
        p.failUpload = true;
        // With failUpload set, the uploader returns an error text. After the session answer, the
        // count stays at 5 (four from the rounds plus this session), meaning no complete request
        // was sent.
        p.settings.uploadAvatar(QUrl::fromLocalFile(path));
        p.rest.answerJson(p.rest.requests.size() - 1, uploadSession());
        QCOMPARE(p.rest.requests.size(), 5);
        QCOMPARE(toastMessages(p.toasts, "error"), QStringList{"The avatar could not be updated."});
        QVERIFY(!p.settings.avatarBusy());

        // The removal is request 5. Its answer has a null avatarUrl, which clears hasAvatar.
        p.settings.removeAvatar();
        QCOMPARE(p.rest.paths().last(), "DELETE /users/me/avatar");
        p.rest.answerJson(5, user("Me"));
        QVERIFY(!p.settings.hasAvatar());
        QCOMPARE(toastMessages(p.toasts, "success").last(), "Avatar removed");
    }

    // Unblock, then the overview reloaded into the friends store.
    void unblockReloadsTheOverview()
    {
        Profile p(this);
        // Seeds the blocked list directly through the overview, with one entry.
        p.friends.applyOverview(QJsonObject{{"blockedUsers", QJsonArray{QJsonObject{
                                                {"userId", "u-x"}, {"username", "x"}, {"displayName", "Xan"},
                                                {"blockedAt", "2026-01-02T10:00:00Z"}}}}});
        QCOMPARE(p.settings.blocked()->count(), 1);
        // The pending user id is held until the reload finishes; only the DELETE is sent at first.
        p.settings.unblock("u-x");
        QCOMPARE(p.settings.unblockingUserId(), "u-x");
        QCOMPARE(p.rest.paths(), QStringList{"DELETE /friends/blocks/u-x"});
        // An empty success answer triggers GET /friends. That answer empties the list and clears
        // the pending id, and the toast still names "Xan" from the entry that has since gone.
        p.rest.answer(0, ApiReply::success(QJsonValue()));
        QCOMPARE(p.rest.paths().last(), "GET /friends");
        p.rest.answerJson(1, QJsonObject{{"blockedUsers", QJsonArray{}}});
        QCOMPARE(p.settings.blocked()->count(), 0);
        QVERIFY(p.settings.unblockingUserId().isEmpty());
        QCOMPARE(toastMessages(p.toasts, "success"), QStringList{"Xan was unblocked"});
    }

    // Shown at once, put back when the service refuses.
    void mentionToggleRollsBack()
    {
        ScriptedTransport rest;
        WorkspaceStore workspace;
        ToastStore toasts;
        workspace.setServers({QJsonObject{{"id", "s-1"}, {"name", "Lab"}}});
        workspace.setActiveServer("s-1");
        workspace.setMembers("s-1", {QJsonObject{{"userId", "u-me"}, {"mentionsEnabled", true}}});
        // The id function returns "u-me", which matches the member row with mentionsEnabled true,
        // so the setting starts enabled for server "Lab".
        ServerMentionSetting setting({rest, workspace, toasts, [] { return QStringLiteral("u-me"); }});
        QVERIFY(setting.available());
        QCOMPARE(setting.serverName(), "Lab");

        // The value flips before any answer arrives, and the request carries the new value.
        setting.toggle();
        QVERIFY(!setting.mentionsEnabled());
        QVERIFY(setting.saving());
        QCOMPARE(rest.paths(), QStringList{"PUT /servers/s-1/membership/mentions"});
        QCOMPARE(rest.requests[0]->request.body->toObject(), QJsonObject({{"mentionsEnabled", false}}));
        // A 500 restores the previous value and leaves the error toast.
        rest.fail(0, 500);
        QVERIFY(setting.mentionsEnabled());
        QCOMPARE(toastMessages(toasts, "error"), QStringList{"The mention setting could not be saved."});

        setting.toggle();
        // The second toggle is request 1. Its answer confirms false and ends saving.
        rest.answerJson(1, QJsonObject{{"userId", "u-me"}, {"mentionsEnabled", false}});
        QVERIFY(!setting.mentionsEnabled());
        QVERIFY(!setting.saving());
    }

    // Listed when the tab opens: unlabelled devices named by their id, stale choices reset,
    // access asked for only without a labelled input; device changes list again; leaving
    // the tab stops the microphone test.
    void audioDevicesAreListedWhenTheTabOpens()
    {
        i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        WorkspaceStore workspace;
        ControlCentre centre(workspace);
        SettingsStore settings(nullptr);
        ToastStore toasts;
        FakeAudioDevices devices;
        // Before access, the only input has no label. After access, a labelled USB Mic appears.
        // The second output's label is a single space.
        devices.inputs = {{"abcdefgh12345", ""}};
        devices.inputsAfterAccess = {{"abcdefgh12345", ""}, {"usb-mic", "USB Mic"}};
        devices.outputs = {{"spk-1", "Desk speakers"}, {"zz99887766", " "}};
        // "unplugged" matches no device, so it is reset to empty; "spk-1" exists and is kept.
        settings.setMicDeviceId("unplugged");
        settings.setOutputDeviceId("spk-1");
        int meterOpens = 0;
        // Arguments are the settings, toasts, the centre, a factory for the device source and a
        // factory for the level meter. The meter factory only counts calls and returns an empty
        // pointer.
        AudioSettings audio({settings, toasts, centre, [&devices] { return devices.open(); },
                             [&meterOpens](const QString &) {
                                 ++meterOpens;
                                 return std::unique_ptr<MeterInput>();
                             }});
        QCOMPARE(devices.opened, 0); // nothing is listed before the tab opens

        centre.openAt("audio");
        // No input was labelled, so access is requested once and the list is taken from
        // inputsAfterAccess.
        QCOMPARE(devices.accessRequests, 1);
        QVERIFY(!audio.accessPending());
        const QVariantList inputs = audio.inputs();
        // A "Default" entry with an empty value comes first. An unlabelled device is named from
        // the first eight characters of its id, so "abcdefgh12345" becomes "Microphone abcdefgh".
        // A blank label counts as unlabelled too, so "zz99887766" becomes "Speaker zz998877" at
        // index 2, after Default and Desk speakers.
        QCOMPARE(inputs.size(), 3);
        QCOMPARE(inputs[0].toMap().value("label").toString(), "Default");
        QCOMPARE(inputs[0].toMap().value("value").toString(), QString());
        QCOMPARE(inputs[1].toMap().value("label").toString(), "Microphone abcdefgh");
        QCOMPARE(inputs[2].toMap().value("label").toString(), "USB Mic");
        QCOMPARE(audio.outputs()[2].toMap().value("label").toString(), "Speaker zz998877");
        QVERIFY(settings.micDeviceId().isEmpty());
        QCOMPARE(settings.outputDeviceId(), "spk-1");

        // Labelled inputs: no further access request. The chosen speaker unplugged.
        devices.outputs = {{"zz99887766", ""}};
        // A device change lists again. The inputs already have labels, so access is not asked
        // again. "spk-1" has gone, so the choice is cleared and only Default plus one output
        // remain.
        devices.announce();
        QCOMPARE(devices.accessRequests, 1);
        QVERIFY(settings.outputDeviceId().isEmpty());
        QCOMPARE(audio.outputs().size(), 2);

        // The mic test counts as on after one meter open, even though the factory returned no
        // meter.
        audio.setMicTest(true);
        QCOMPARE(meterOpens, 1);
        QVERIFY(audio.micTest());
        centre.showTab("app");
        QVERIFY(!audio.micTest());
        QVERIFY(!devices.changed); // the source went with the tab
        QVERIFY(toastMessages(toasts, "error").isEmpty());
    }

    // A null device source leaves the error toast, no pending access and only the Default input.
    void noDeviceSourceShowsTheFailure()
    {
        WorkspaceStore workspace;
        ControlCentre centre(workspace);
        SettingsStore settings(nullptr);
        ToastStore toasts;
        AudioSettings audio({settings, toasts, centre, [] { return std::unique_ptr<AudioDeviceSource>(); }});
        centre.openAt("audio");
        QCOMPARE(toastMessages(toasts, "error"), QStringList{"Audio devices could not be listed."});
        QVERIFY(!audio.accessPending());
        QCOMPARE(audio.inputs().size(), 1);
    }

    // Outside the desktop host the toggle never enables; inside it waits for the read.
    void autostartToggle()
    {
        WorkspaceStore workspace;
        ControlCentre centre(workspace);
        ToastStore toasts;
        // A null host means the app runs outside the desktop host: the toggle stays disabled and
        // setAutostart resolves to false.
        AppSettings outside(nullptr, toasts, centre);
        centre.openAt("app");
        QVERIFY(!outside.desktopHost());
        QVERIFY(!outside.canToggleAutostart());
        QVERIFY(!awaitTask(outside.setAutostart(true)).value());

        testing::AutostartHost host;
        host.enabled = true;
        // The centre is closed first so that reopening it at "app" starts a fresh read for the new
        // AppSettings. Before that read, the toggle is disabled.
        centre.close();
        AppSettings app(&host, toasts, centre);
        QVERIFY(!app.canToggleAutostart());
        centre.openAt("app");
        // The read completes asynchronously, so the check polls until it has finished.
        QTRY_VERIFY(app.autostartRead());
        QVERIFY(app.autostartEnabled());
        // A successful write resolves to true and changes both the host and the shown state.
        QVERIFY(awaitTask(app.setAutostart(false)).value());
        QVERIFY(!host.enabled);
        QVERIFY(!app.autostartEnabled());
        QCOMPARE(toastMessages(toasts, "success"), QStringList{"Mirvane will no longer start with the system"});

        // A failed change keeps the shown state and says so; a failed read too, and the
        // toggle still becomes usable.
        host.writeFails = true;
        // A failed write resolves to false, keeps the shown off state and adds the first error
        // toast.
        QVERIFY(!awaitTask(app.setAutostart(true)).value());
        QVERIFY(!app.autostartEnabled());
        QCOMPARE(toastMessages(toasts, "error"), QStringList{"The start-up setting could not be changed."});
        host.readFails = true;
        // Leaving the "app" tab and entering it again starts a second read. Its failure adds the
        // second error toast, yet the toggle stays usable.
        centre.showTab("audio");
        centre.showTab("app");
        QTRY_COMPARE(toastMessages(toasts, "error").size(), 2);
        QVERIFY(app.canToggleAutostart());
    }

private:
    // A ProfileSettings wired to a scripted transport, with auth backed by the test's storages.
    // The uploader records each file name and returns an error text only when failUpload is set.
    // settings is declared last, so every member it is given or that the lambda uses is
    // constructed before it.
    struct Profile {
        ScriptedTransport rest;
        SessionTokens tokens;
        AuthStore auth;
        FriendsStore friends;
        ToastStore toasts;
        QStringList uploads;
        bool failUpload = false;
        ProfileSettings settings;

        explicit Profile(TestControlCentre *test)
            : tokens(test->secrets, test->storage, test->perRun, QStringLiteral("http://127.0.0.1:9/api")),
              auth(tokens, test->storage),
              settings({rest, auth, friends, toasts,
                        [this](UploadSession, QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                            uploads << fileName;
                            if (failUpload)
                                co_return QStringLiteral("refused");
                            co_return std::nullopt;
                        }})
        {
            // Signs in as "Me" with the defaults: direct messages allowed and no avatar. The
            // direct-message test starts from that true.
            auth.setAuth(user("Me"), QStringLiteral("access"), QStringLiteral("refresh"));
        }
    };
};

QTEST_MAIN(TestControlCentre)
#include "test_control_centre.moc"
