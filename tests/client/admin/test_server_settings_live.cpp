// The server settings as the owner of a new server against the real development service:
// rename and icon, invites created, joined and revoked, a coloured hoisted role given to a
// member (the member list regroups), roles re-ordered, a channel rule that hides a channel
// from a role, a custom emoji that the reaction picker then offers, and the moderation log.
#include "client/admin/role_editor.h"
#include "client/admin/rule_editor.h"
#include "client/admin/server_emojis.h"
#include "client/admin/server_invites.h"
#include "client/admin/server_moderation.h"
#include "client/admin/server_settings.h"
#include "client/api/invite_api.h"
#include "client/api/json_read.h"
#include "client/api/presigned_upload.h"
#include "client/api/rest_client.h"
#include "client/api/server_api.h"
#include "client/chat/emoji_picker_model.h"
#include "client/i18n/language.h"
#include "client/members/members_panel.h"
#include "client/realtime/hub_service.h"
#include "client/state/auth_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/presence_preference_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_loading.h"
#include "client/state/workspace_store.h"
#include "client/realtime/live_service.h"
#include "client/realtime/live_sign_in.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

namespace {

// One signed-in user's client: a real REST client, the stores and the settings objects under test,
// all sharing one workspace, one toast store and one reload callback, against the live development
// service.
struct Client {
    test::SessionFixture session;
    RestClient rest;
    AuthStore auth{session.session, session.storage};
    WorkspaceStore workspace;
    UnreadStore unread;
    VoiceStore voice;
    SettingsStore settings{nullptr};
    FriendsStore friends;
    ToastStore toasts;
    HubStatusStore hubStatus;
    PresencePreferenceStore presence{nullptr};
    QNetworkAccessManager network;
    // Reloads one server's workspace into the workspace, unread and voice stores; editors call it
    // after a change so they see the service's state.
    std::function<QCoro::Task<void>(QString)> reload = [this](QString serverId) -> QCoro::Task<void> {
        co_await refreshServerWorkspace(rest, WorkspaceStores{workspace, unread, voice}, serverId);
    };
    // Uploads an image through the presigned post the service hands out, over this client's own
    // network manager.
    imageUpload::Upload upload = [this](UploadSession session, QString path, QString fileName) {
        return uploadViaPresignedPost(network, std::move(session), std::move(path), std::move(fileName));
    };
    EmojiPickerModel picker{rest};
    ServerSettings general{ServerSettingsDependencies{rest, workspace, auth, toasts, reload, upload}};
    ServerModeration moderation{ServerModerationDependencies{rest, workspace, toasts, reload}};
    RoleEditor roles{SettingsEditorDependencies{rest, workspace, auth, toasts, reload}};
    RuleEditor rules{SettingsEditorDependencies{rest, workspace, auth, toasts, reload}};
    // After an emoji change the picker is told, so its custom list for that server is refreshed
    // when it is reopened.
    ServerEmojis emojis{ServerEmojisDependencies{rest, workspace, toasts, reload, upload,
                                                 [this](QString serverId) { picker.customChanged(serverId); }}};
    // Copies go nowhere, and the link base is fixed.
    ServerInvites invites{ServerInvitesDependencies{rest, workspace, auth, toasts, [](QString) {},
                                                    [] { return QStringLiteral("https://mirvane.example"); }}};
    // Callbacks the members panel needs but these tests never exercise are stubs; the two
    // asynchronous ones report success.
    MembersPanel panel{MembersPanelDependencies{
        rest, workspace, auth, settings, friends, hubStatus, presence, toasts, [](QString) {}, reload, [](QString) {},
        [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; }, [](QString) { return QVariantList{}; }}};

    // Set only by goOnline; until then this user has no hub connection.
    std::unique_ptr<HubService> hub;

    Client(test::LiveService &live, const QString &username)
        : session(live.apiBase()), rest(session.session, live.apiBase())
    {
        // Signs the named user in against the live service, passing the session, stores and REST
        // client the sign-in needs.
        test::signInLive(live, username, session, auth, rest, workspace);
    }

    void open(const QString &serverId)
    {
        // Loads the server's workspace before making it active, so the panel rebuilds from loaded
        // channels and members.
        QVERIFY(test::awaitTask(loadServerWorkspace(rest, WorkspaceStores{workspace, unread, voice}, serverId)));
        workspace.setActiveServer(serverId);
        panel.rebuildNow();
    }

    // Online for the others: presence follows the hub connection.
    void goOnline(test::LiveService &live)
    {
        HubServiceOptions options;
        options.connection.url = QUrl(live.hubUrl());
        hub = std::make_unique<HubService>(session.session, rest, hubStatus, options);
        // Waits up to 15 s for the hub connection; presence for the other users depends on it.
        QVERIFY(test::awaitTask(hub->startSignalR(), 15000));
    }

    QString me() const { return recordId(*auth.user()); }
    // Returns an empty object when the workspace has no server with that ID.
    QJsonObject server(const QString &serverId) const
    {
        for (const QJsonObject &server : workspace.servers())
            if (recordId(server) == serverId)
                return server;
        return {};
    }
    // The section of the member panel row for the user, or empty when no row matches.
    QString sectionOf(const QString &userId) const
    {
        for (const QJsonObject &row : panel.rowRecords())
            if (json::text(row, u"userId") == userId)
                return json::text(row, u"section");
        return {};
    }
    QStringList channelNames(const QString &serverId) const
    {
        QStringList names;
        for (const QJsonObject &channel : workspace.channels().value(serverId))
            names << json::text(channel, u"name");
        return names;
    }
    // The system default role is left out, so only created roles are listed, in the editor's
    // order.
    QStringList customRoleNames()
    {
        QStringList names;
        for (const QJsonObject &role : roles.roles()->records())
            if (!json::boolean(role, u"isSystemDefault"))
                names << json::text(role, u"name");
        return names;
    }
    QString lastToast() const
    {
        // Empty when no toast has been shown; tests use it as a failure message and to match
        // success texts.
        return toasts.toasts().isEmpty() ? QString() : toasts.toasts().last().toMap().value("message").toString();
    }
};

// Creates a new server owned by the client and opens it.
QString newServer(Client &owner, const QString &name)
{
    // Returns an empty ID when the call fails; every caller checks for it first.
    const auto reply = test::awaitTask(serverApi::create(owner.rest, name));
    if (!reply || !reply->ok())
        return {};
    // The new server is added to the store before open runs, since open makes it the active
    // server.
    RecordList servers = owner.workspace.servers();
    servers << reply->body.toObject();
    owner.workspace.setServers(servers);
    const QString serverId = recordId(reply->body.toObject());
    owner.open(serverId);
    return serverId;
}

} // namespace

class TestServerSettingsLive : public QObject {
    Q_OBJECT
    test::LiveService m_live;
    // Files written here are removed when the test object is destroyed.
    QTemporaryDir m_files;

    QString image(const QString &name)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(name);
        // A 16 by 16 PNG of one colour, enough for an icon upload; an empty path when saving
        // fails.
        return image.save(path, "PNG") ? path : QString();
    }

private slots:
    // Toasts such as Role saved are compared literally, so the language is fixed before any client
    // is built.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void identityInvitesAndEmoji()
    {
        Client mira(m_live, "mira");
        const QString serverId = newServer(mira, "Atelier");
        QVERIFY(!serverId.isEmpty());
        // A newly opened server's settings start on the general tab.
        QCOMPARE(mira.general.currentTab(), QString("general"));

        mira.general.saveName("  Atelier Two ");
        QTRY_VERIFY_WITH_TIMEOUT(!mira.general.saving(), 10000);
        // The name is saved trimmed, and the test waits for the workspace to show it.
        QTRY_COMPARE_WITH_TIMEOUT(json::text(mira.server(serverId), u"name"), QString("Atelier Two"), 10000);

        mira.general.uploadImage("icon", QUrl::fromLocalFile(image("icon.png")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(!mira.general.iconBusy(), 10000);
        // On failure the last toast is printed to explain why.
        QVERIFY2(!json::text(mira.server(serverId), u"iconUrl").isEmpty(), qPrintable(mira.lastToast()));

        // An invite created in the tab, joined by another user; a revoked one no longer joins.
        mira.invites.openTab();
        mira.invites.createInvite(false);
        // Both flags must be clear before latest holds the new invite.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.invites.creating() && !mira.invites.loading(), 10000);
        const QString code = json::text(mira.invites.latest(), u"code");
        QVERIFY(!code.isEmpty());
        Client kaan(m_live, "kaan");
        const auto joined = test::awaitTask(inviteApi::join(kaan.rest, code));
        QVERIFY(joined && joined->ok());
        mira.invites.createInvite(false);
        QTRY_VERIFY_WITH_TIMEOUT(!mira.invites.creating() && !mira.invites.loading(), 10000);
        const QJsonObject second = mira.invites.latest();
        QCOMPARE(mira.invites.history()->records().size(), 2);
        // The second invite is revoked while the first keeps working.
        mira.invites.deleteInvite(recordId(second));
        QTRY_VERIFY_WITH_TIMEOUT(mira.invites.deletingId().isEmpty(), 10000);
        QCOMPARE(mira.invites.history()->records().size(), 1);
        Client selin(m_live, "selin");
        // A third user joining with the revoked code must be refused.
        const auto refused = test::awaitTask(inviteApi::join(selin.rest, json::text(second, u"code")));
        QVERIFY(refused && !refused->ok());

        // A GIF named in upper case is created animated and shows in the reaction picker.
        mira.picker.setSource(serverId);
        mira.picker.opened();
        // The count is taken once loading finishes, so the new emoji must raise it by exactly one.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.picker.customLoading(), 10000);
        // Emojis of Mira's other servers are offered here too.
        const int before = mira.picker.customCount();
        const QString gif = m_files.filePath("PARTY.GIF");
        QFile file(gif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
        file.close();
        mira.emojis.open();
        // Spaces around the name are trimmed, giving party.
        mira.emojis.setName(" party ");
        mira.emojis.setFilePath(QUrl::fromLocalFile(gif).toString());
        mira.emojis.create();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.emojis.creating(), 10000);
        // Waits for the server's emoji list to hold exactly the new emoji.
        QTRY_COMPARE_WITH_TIMEOUT(mira.emojis.local()->records().size(), 1, 10000);
        const QJsonObject emoji = mira.emojis.local()->records().first();
        QCOMPARE(json::text(emoji, u"name"), QString("party"));
        QVERIFY(json::boolean(emoji, u"isAnimated"));
        // The name field is cleared after a successful create.
        QVERIFY(mira.emojis.name().isEmpty());
        mira.picker.opened();
        // Reopening the picker picks up the change it was told of.
        QTRY_COMPARE_WITH_TIMEOUT(mira.picker.customCount(), before + 1, 10000);
        // The conversation picker offers the user's own set, which now holds it too.
        mira.picker.setSource("global");
        mira.picker.opened();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.picker.customLoading() && mira.picker.customCount() > 0, 10000);
        bool found = false;
        // Scans every picker row for an entry named party.
        for (int row = 0; row < mira.picker.rowCount(); ++row)
            found = found || mira.picker.data(mira.picker.index(row), EmojiPickerModel::NameRole).toString() == "party";
        QVERIFY(found);
    }

    void rolesRulesAndModeration()
    {
        Client mira(m_live, "mira");
        const QString serverId = newServer(mira, "Workshop");
        QVERIFY(!serverId.isEmpty());
        Client deniz(m_live, "deniz");
        mira.invites.openTab();
        // An invite lets the second user join the new server.
        mira.invites.createInvite(false);
        QTRY_VERIFY_WITH_TIMEOUT(!mira.invites.creating(), 10000);
        const auto joined = test::awaitTask(inviteApi::join(deniz.rest, json::text(mira.invites.latest(), u"code")));
        QVERIFY(joined && joined->ok());
        deniz.goOnline(m_live);
        // The owner reloads so the new member appears before the panel is rebuilt.
        QVERIFY(test::awaitTask(mira.reload(serverId)));
        mira.panel.rebuildNow();

        // A new role with a colour, shown separately, given to Deniz: the list regroups.
        mira.roles.create();
        // Creating selects the new role, whose ID is read next.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.roles.busy(), 10000);
        const QString crew = mira.roles.selectedId();
        QVERIFY(!crew.isEmpty());
        mira.roles.setName("Crew");
        mira.roles.setColorHex("#1abc9c");
        mira.roles.setDisplaySeparately(true);
        // Colour and separate display are saved together with the name.
        mira.roles.save();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.roles.busy(), 10000);
        QCOMPARE(mira.lastToast(), QString("Role saved"));
        QCOMPARE(mira.customRoleNames(), QStringList{"Crew"});
        // The role is given to the member through the API directly, then the owner reloads to see
        // it.
        QVERIFY(test::awaitTask(serverApi::updateMemberRoles(mira.rest, serverId, deniz.me(), {crew}))->ok());
        QVERIFY(test::awaitTask(mira.reload(serverId)));
        mira.panel.rebuildNow();
        // A role shown separately gets its own section, named role: followed by the role ID.
        QCOMPARE(mira.sectionOf(deniz.me()), "role:" + crew);

        // A second role lands below; dragged to the top it goes first.
        mira.roles.create();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.roles.busy(), 10000);
        const QString second = mira.roles.selectedId();
        QVERIFY(second != crew);
        QCOMPARE(mira.customRoleNames().size(), 2);
        // Whichever of the two roles sits second is dropped at slot 0, the top.
        QVERIFY(mira.roles.drop(mira.customRoleNames().first() == "Crew" ? second : crew, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.roles.reordering(), 10000);
        const QStringList order = mira.customRoleNames();
        // Dropping the top role at slot 2, past the second one, swaps the pair back.
        QVERIFY(mira.roles.drop(recordId(mira.roles.roles()->records().first()), 2));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.roles.reordering(), 10000);
        QCOMPARE(mira.customRoleNames(), (QStringList{order[1], order[0]}));

        // A rule on #general denying the crew ViewChannel hides it from Deniz.
        deniz.open(serverId);
        // The member sees general before the rule exists, so its absence later comes from the
        // rule.
        QVERIFY(deniz.channelNames(serverId).contains("general"));
        mira.rules.open();
        mira.rules.setScope("channels");
        QString general;
        // The channel's ID is found by its label in the editor's resource list.
        for (const QVariant &entry : mira.rules.resources())
            if (entry.toMap()["label"].toString() == "# general")
                general = entry.toMap()["id"].toString();
        QVERIFY(!general.isEmpty());
        mira.rules.setResourceId(general);
        // Waits for the channel's existing rules to load before a rule is added.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.rules.loading(), 10000);
        mira.rules.addRule();
        // The rule just added is the last one, so that is the one aimed at the new role.
        mira.rules.setTarget(int(mira.rules.rules().size()) - 1, crew);
        mira.rules.clickPermission(int(mira.rules.rules().size()) - 1, "ViewChannel");
        // Two clicks on the same permission; the hidden channel checked below shows the rule ends
        // up denying it.
        mira.rules.clickPermission(int(mira.rules.rules().size()) - 1, "ViewChannel");
        mira.rules.save();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.rules.saving(), 10000);
        QCOMPARE(mira.lastToast(), QString("Permissions updated"));
        // The member reloads from the service to see the rule's effect.
        QVERIFY(test::awaitTask(deniz.reload(serverId)));
        QVERIFY(!deniz.channelNames(serverId).contains("general"));

        // Timeout cleared and ban lifted from the tabs; the log lists every action.
        const QString later = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
        serverApi::MemberTimeout timeout;
        timeout.untilUtc = later;
        QVERIFY(test::awaitTask(serverApi::applyMemberTimeout(mira.rest, serverId, deniz.me(), timeout))->ok());
        QVERIFY(test::awaitTask(mira.reload(serverId)));
        // Exactly one active timeout is listed after the reload.
        QCOMPARE(mira.moderation.timeouts()->records().size(), 1);
        mira.moderation.clearTimeout(deniz.me(), "Deniz");
        // An empty clearingUserId marks the clear as finished.
        QTRY_VERIFY_WITH_TIMEOUT(mira.moderation.clearingUserId().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(mira.moderation.timeouts()->records().size(), 0, 10000);
        QVERIFY(test::awaitTask(serverApi::applyMemberBan(mira.rest, serverId, deniz.me(), "test"))->ok());
        mira.moderation.openBans();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.moderation.bansLoading(), 10000);
        // The ban made through the API appears once the bans tab loads.
        QCOMPARE(mira.moderation.activeBanCount(), 1);
        mira.moderation.liftBan(deniz.me(), "Deniz");
        QTRY_VERIFY_WITH_TIMEOUT(mira.moderation.liftingUserId().isEmpty(), 10000);
        QCOMPARE(mira.moderation.activeBanCount(), 0);
        mira.moderation.openLogs();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.moderation.logsLoading(), 10000);
        QStringList actions;
        for (const QJsonObject &entry : mira.moderation.logs()->records())
            actions << json::text(entry, u"actionType");
        // Each of the four actions taken above must appear in the log; on failure the logged
        // actions are printed.
        for (const char *action : {"timeout", "timeout_cleared", "ban", "ban_lifted"})
            QVERIFY2(actions.contains(QLatin1String(action)), qPrintable(actions.join(' ')));
    }
};

// The slots run under a core application whose event loop drives the awaited network calls.
QTEST_GUILESS_MAIN(TestServerSettingsLive)
#include "test_server_settings_live.moc"
