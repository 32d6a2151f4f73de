// The members panel as the owner of the demo's "Mirvane HQ" against the real development
// service: timeout, server mute, kick and ban reach the member's own client through the hub,
// a hoisted role given from the menu regroups the list, and the moderation log lists it all.
#include "client/api/json_read.h"
#include "client/api/rest_client.h"
#include "client/api/server_api.h"
#include "client/app/hub_events.h"
#include "client/app/voice_actions.h"
#include "client/i18n/language.h"
#include "client/members/member_popout.h"
#include "client/members/members_panel.h"
#include "client/realtime/hub_service.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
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

#include <QTest>

using namespace mirvane;

namespace {

// Voice collaborator for HubEvents whose coroutines all finish at once; joining always reports
// false, so hub events never touch real audio.
class NoVoice final : public VoiceActions {
public:
    QCoro::Task<void> leaveVoiceChannel() override { co_return; }
    QCoro::Task<bool> joinVoiceChannel(QString) override { co_return false; }
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString) override { co_return; }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList) override { co_return; }
};

// One complete signed-in client with its own session, REST client and stores. Members are built in
// declaration order, so session, rest, auth and the stores exist before panel and popout take
// references to them. hub and events stay null until connectHub.
struct Client {
    test::SessionFixture session;
    RestClient rest;
    AuthStore auth{session.session, session.storage};
    WorkspaceStore workspace;
    UnreadStore unread;
    NotificationStore notifications;
    VoiceStore voice;
    SettingsStore settings{nullptr};
    FriendsStore friends;
    ToastStore toasts;
    HubStatusStore hubStatus;
    PresencePreferenceStore presence{nullptr};
    ChannelMessageStore channelMessages;
    ConversationStore conversations;
    NoVoice voiceActions;
    std::unique_ptr<HubService> hub;
    std::unique_ptr<HubEvents> events;
    // The refresh callback reloads this server's workspace over REST into this client's workspace,
    // unread and voice stores. Every other callback is a stub that does nothing, reports success
    // or returns an empty list.
    MembersPanel panel{MembersPanelDependencies{
        rest, workspace, auth, settings, friends, hubStatus, presence, toasts, [](QString) {},
        [this](QString serverId) -> QCoro::Task<void> {
            co_await refreshServerWorkspace(rest, WorkspaceStores{workspace, unread, voice}, serverId);
        },
        [](QString) {}, [](QString, QString) -> QCoro::Task<bool> { co_return true; },
        [](QString, bool) -> QCoro::Task<bool> { co_return true; }, [](QString) { return QVariantList{}; }}};
    MemberPopout popout{MemberPopoutDependencies{rest, workspace, auth, hubStatus, presence, toasts, {}}};

    // rest is built from session.session, so session must be declared first. Sign-in happens here,
    // so auth.user() is set before any call to me().
    Client(test::LiveService &live, const QString &username)
        : session(live.apiBase()), rest(session.session, live.apiBase())
    {
        test::signInLive(live, username, session, auth, rest, workspace);
    }

    // Finds the server by its display name in this client's server list and returns an empty id
    // when none matches. Callers check for that before using the id.
    QString hq() const
    {
        for (const QJsonObject &server : workspace.servers())
            if (json::text(server, u"name") == u"Mirvane HQ")
                return recordId(server);
        return {};
    }

    // A failing QVERIFY inside this helper returns only from open, not from the calling test. The
    // active server is set before rebuildNow so the panel builds rows for it.
    void open(const QString &serverId)
    {
        QVERIFY(test::awaitTask(loadServerWorkspace(rest, WorkspaceStores{workspace, unread, voice}, serverId)));
        workspace.setActiveServer(serverId);
        panel.rebuildNow();
    }

    // Connects this client to the live hub so that pushes from the service update its own stores
    // through HubEvents. The server is joined before startSignalR, and the start may take up to 15
    // s.
    void connectHub(test::LiveService &live, const QString &serverId)
    {
        HubServiceOptions options;
        options.connection.url = QUrl(live.hubUrl());
        hub = std::make_unique<HubService>(session.session, rest, hubStatus, options);
        events = std::make_unique<HubEvents>(HubEventDependencies{
            session.session, rest, *hub, auth, workspace, unread, channelMessages, conversations, notifications,
            friends, voice, toasts, voiceActions, HubEventHooks{}});
        // The handler dereferences events on every connection, so events must be assigned before
        // the hub is started below.
        hub->setEventHandlers([this](HubConnection &connection) { events->attach(connection); });
        hub->joinServer(serverId);
        QVERIFY(test::awaitTask(hub->startSignalR(), 15000));
    }

    // Dereferences the signed-in user, so it is valid only after the constructor's sign-in.
    QString me() const { return recordId(*auth.user()); }
    // Scans the server's members for this client's own user and returns an empty object when it is
    // absent. json::text on that empty object yields an empty string.
    QJsonObject ownMember(const QString &serverId) const
    {
        for (const QJsonObject &m : workspace.members().value(serverId))
            if (json::text(m, u"userId") == me())
                return m;
        return {};
    }
    // Used after a kick or ban: the server disappears from the member's own list once the hub
    // pushes the removal.
    bool hasServer(const QString &serverId) const
    {
        for (const QJsonObject &server : workspace.servers())
            if (recordId(server) == serverId)
                return true;
        return false;
    }
    // Reads the section of the panel row for a user. An empty result means the user has no row,
    // which the tests take as the member being gone.
    QString sectionOf(const QString &userId) const
    {
        for (const QJsonObject &row : panel.rowRecords())
            if (json::text(row, u"userId") == userId)
                return json::text(row, u"section");
        return {};
    }
};

} // namespace

class TestMembersLive : public QObject {
    Q_OBJECT
    test::LiveService m_live;

    // Runs one dialog of the owner's panel on a member until it closes.
    static void runDialog(Client &owner, const QString &userId, const QString &kind)
    {
        // openMenu fails when the owner may not act on this member. Any kind other than kick or
        // ban is treated as a timeout, with a reason supplied.
        QVERIFY(owner.panel.openMenu(userId));
        owner.panel.openDialog(kind);
        QCOMPARE(owner.panel.dialogKind(), kind);
        if (kind == u"kick")
            owner.panel.confirmKick();
        else if (kind == u"ban")
            owner.panel.confirmBan(QStringLiteral("spam"));
        else
            owner.panel.applyTimeout(QStringLiteral("cool down"));
        // The dialog closes only after its request succeeds; a failed kick keeps it open, so this
        // wait is what proves success.
        QTRY_VERIFY_WITH_TIMEOUT(owner.panel.dialogKind().isEmpty(), 10000);
    }

private slots:
    // Pins the language tag so that any locale-dependent text is the same on every machine.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void moderationReachesTheMember()
    {
        // The owner client opens the server without a hub connection; each affected member
        // connects its hub before the action, so the push can reach it.
        Client mira(m_live, "mira");
        const QString hq = mira.hq();
        QVERIFY(!hq.isEmpty());
        mira.open(hq);
        QVERIFY(mira.panel.rows()->count() > 0);

        Client selin(m_live, "selin");
        selin.open(hq);
        selin.connectHub(m_live, hq);
        const QString selinId = selin.me();

        runDialog(mira, selinId, "timeout");
        // The member's own store gains timedOutUntil only through the hub event, not through any
        // reload made by the member.
        QTRY_VERIFY_WITH_TIMEOUT(!json::text(selin.ownMember(hq), u"timedOutUntil").isEmpty(), 10000);

        QVERIFY(mira.panel.openMenu(selinId));
        // Mute is applied straight from the menu, with no dialog. muteSaving is cleared first, and
        // then the member sees isMuted.
        mira.panel.toggleServerMute();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.panel.muteSaving(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(json::boolean(selin.ownMember(hq), u"isMuted"), 10000);
        mira.panel.closeMenu();

        Client kaan(m_live, "kaan");
        kaan.open(hq);
        kaan.connectHub(m_live, hq);
        runDialog(mira, kaan.me(), "kick");
        QTRY_VERIFY_WITH_TIMEOUT(!kaan.hasServer(hq), 10000);

        Client arda(m_live, "arda");
        arda.open(hq);
        arda.connectHub(m_live, hq);
        runDialog(mira, arda.me(), "ban");
        QTRY_VERIFY_WITH_TIMEOUT(!arda.hasServer(hq), 10000);
        // The owner's list follows the service: the kicked and banned members are gone.
        QTRY_VERIFY_WITH_TIMEOUT(mira.sectionOf(arda.me()).isEmpty() && mira.sectionOf(kaan.me()).isEmpty(), 10000);

        // Logs are read over REST after all four actions. The check uses contains, so extra
        // entries in the log are accepted; each missing action type fails with its own name as the
        // message.
        const ApiReply logs = *test::awaitTask(serverApi::getModerationLogs(mira.rest, hq));
        QVERIFY(logs.ok());
        QStringList actions;
        for (const QJsonObject &entry : json::objects(logs.body))
            actions << json::text(entry, u"actionType");
        for (const char *action : {"timeout", "mute", "kick", "ban"})
            QVERIFY2(actions.contains(QLatin1String(action)), action);
    }

    // The popout's private note: saved (trimmed) when the popout closes, there again for
    // the next client of the same user.
    void popoutNotePersists()
    {
        Client mira(m_live, "mira");
        const QString hq = mira.hq();
        mira.open(hq);
        QString target;
        // The last member in the list who is not the owner becomes the target.
        for (const QJsonObject &member : mira.workspace.members().value(hq))
            if (json::text(member, u"userId") != mira.me())
                target = json::text(member, u"userId");
        QVERIFY(!target.isEmpty());
        mira.popout.openPopout(hq, target, QRectF(10, 10, 200, 40), QStringLiteral("member-list"));
        QVERIFY(mira.popout.isOpen());
        // The note is edited only after its load finishes.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.popout.note()->loading(), 10000);
        // A timestamp makes the note unique, so a value saved by an earlier run cannot satisfy the
        // final comparison.
        const QString note = QStringLiteral("Met at the launch, ") + QString::number(QDateTime::currentMSecsSinceEpoch());
        // Padded with spaces on both sides; the fresh client must read the trimmed text back.
        mira.popout.note()->setText(QStringLiteral("  ") + note + QStringLiteral("  "));
        mira.popout.closePopout();
        QTRY_VERIFY_WITH_TIMEOUT(!mira.popout.isOpen(), 10000);
        // No toast means the save triggered on close reported no failure.
        QVERIFY(mira.toasts.toasts().isEmpty());

        // A second client of the same user starts with empty local state, so the note it shows
        // must come from the service.
        Client again(m_live, "mira");
        again.open(hq);
        again.popout.openPopout(hq, target, QRectF(), QStringLiteral("message-author"));
        QTRY_VERIFY_WITH_TIMEOUT(!again.popout.note()->loading(), 10000);
        QCOMPARE(again.popout.note()->text(), note);
    }

    void aHoistedRoleRegroupsTheList()
    {
        Client mira(m_live, "mira");
        const QString hq = mira.hq();
        mira.open(hq);
        // A member shown online without a hoisted role (offline members group under Offline).
        QString target;
        // Picks the last online row that is not the owner; rows in a role section or under Offline
        // are skipped.
        for (const QJsonObject &row : mira.panel.rowRecords())
            if (json::text(row, u"section") == u"online" && json::text(row, u"userId") != mira.me())
                target = json::text(row, u"userId");
        QVERIFY(!target.isEmpty());
        QString supporter;
        for (const QJsonObject &role : mira.workspace.roles().value(hq))
            if (json::text(role, u"name") == u"Supporter")
                supporter = recordId(role);
        QVERIFY(!supporter.isEmpty());
        QVERIFY(mira.panel.openMenu(target));
        // toggleRole changes the member at once. rebuildNow regroups the list before the save
        // ends, and only then does the test wait for savingRoleId to clear.
        mira.panel.toggleRole(supporter);
        mira.panel.rebuildNow();
        QCOMPARE(mira.sectionOf(target), "role:" + supporter);
        QTRY_VERIFY_WITH_TIMEOUT(mira.panel.savingRoleId().isEmpty(), 10000);
        QVERIFY(mira.toasts.toasts().isEmpty());
        // A client started afresh groups the member the same way.
        Client again(m_live, "mira");
        again.open(hq);
        QCOMPARE(again.sectionOf(target), "role:" + supporter);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestMembersLive)
#include "test_members_live.moc"
