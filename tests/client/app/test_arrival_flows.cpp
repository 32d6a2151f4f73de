/*
 * Drives ArrivalFlows, which turns deep links, start codes and notification targets into sign-in,
 * invite joins and workspace navigation, against real AuthStore and SessionTokens over in-memory
 * storage. Fixture scripts REST replies by path in a RecordingTransport and swaps the workspace
 * for WorkspaceHooks lambdas that each append a short entry to calls. Each test then compares up
 * to three records: the requests sent (paths), the hook calls in order, and the toasts shown
 * (toastTexts). Coroutines are run to completion with awaitTask, except in one test that holds the
 * transport so a second delivery arrives while the first exchange is still out.
 */
#include "client/app/arrival_flows.h"
#include "client/app/deep_link.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/api/recording_transport.h"
#include "support/await_task.h"
#include "support/test_tokens.h"

#include <QJsonArray>
#include <algorithm>
#include <QTest>

using namespace mirvane;

namespace {

// Minimal server record whose name repeats its id; it serves both as an invite-join reply and as
// an entry placed in serverList beforehand.
QJsonObject server(const QString &id) { return {{QStringLiteral("id"), id}, {QStringLiteral("name"), id}}; }

QJsonObject channel(const QString &id, const QString &type)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
}

// Failed reply whose body is a JSON object holding the given code. For example, failure(409,
// "invites.already_member") yields status 409 with {"code":"invites.already_member"}, which
// ApiError::fromReply reads back as the error code the flows branch on.
ApiReply failure(int status, const QByteArray &code)
{
    return ApiReply::failure(ApiError::fromReply(status, R"({"code":")" + code + R"("})"));
}

// Renders an empty optional as "-", so clearing the active channel is logged as "text -" or
// "channel -".
QString opt(const std::optional<QString> &value) { return value.value_or(QStringLiteral("-")); }

// Everything the flows touch, with hooks that record what the workspace was asked to do.
struct Fixture {
    // Three separate in-memory stores for SessionTokens; secrets is where the access token lands,
    // which the handoff test reads back under "accessToken".
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    SocialNavigationStore navigation;
    ToastStore toasts;
    testing::RecordingTransport rest;
    // Declared after the transport and stores it is constructed from, since members are built in
    // declaration order; moving it above them would hand it objects not yet built.
    ArrivalFlows flows{rest, auth, navigation, toasts};

    // What hasServer searches and upsertServer appends to. Filling it beforehand makes the flows
    // treat the server as known, so openServer sends no fetch for it.
    QList<QJsonObject> serverList;
    QStringList calls; // "upsert s1", "active s1", "join s1", "load s1", "text c1", "channel c1", "jump …", "clearJump"
    // Returned by loadServerWorkspace at the moment the hook runs. An empty list is a server
    // without channels; std::nullopt is a failed load.
    std::optional<QList<QJsonObject>> channels = QList<QJsonObject>{};

    Fixture()
    {
        WorkspaceHooks hooks;
        // Compares the "id" member of each listed record with the requested id; records built by
        // server() or appended by upsertServer both match.
        hooks.hasServer = [this](const QString &id) {
            return std::any_of(serverList.begin(), serverList.end(),
                               [&](const QJsonObject &s) { return s.value(QLatin1String("id")).toString() == id; });
        };
        hooks.upsertServer = [this](const QJsonObject &s) {
            serverList.append(s);
            calls << QStringLiteral("upsert ") + s.value(QLatin1String("id")).toString();
        };
        // Only logged. The unknown-server notification row expects this entry where a known server
        // would need none.
        hooks.reloadServers = [this]() -> QCoro::Task<void> {
            calls << QStringLiteral("reloadServers");
            co_return;
        };
        hooks.setActiveServer = [this](const QString &id) { calls << QStringLiteral("active ") + id; };
        // The id is taken by value because a coroutine keeps its parameters in its frame, where a
        // reference could outlive the caller's string.
        hooks.joinServer = [this](QString id) -> QCoro::Task<void> {
            calls << QStringLiteral("join ") + id;
            co_return;
        };
        // Reads channels when the flow loads, not when the hook was built, so tests may assign
        // channels after the fixture is constructed.
        hooks.loadServerWorkspace = [this](QString id) -> QCoro::Task<std::optional<QList<QJsonObject>>> {
            calls << QStringLiteral("load ") + id;
            co_return channels;
        };
        hooks.setActiveTextChannel = [this](std::optional<QString> id) { calls << QStringLiteral("text ") + opt(id); };
        hooks.setActiveChannel = [this](std::optional<QString> id) { calls << QStringLiteral("channel ") + opt(id); };
        // Logged as "jump server/channel/message source", e.g. "jump s1/v1/m1 notification" for a
        // notification target carrying all three ids.
        hooks.queueJumpTarget = [this](const JumpTarget &t) {
            calls << QStringLiteral("jump %1/%2/%3 %4").arg(t.serverId, t.channelId, t.messageId, t.source);
        };
        hooks.clearJumpTarget = [this] { calls << QStringLiteral("clearJump"); };
        hooks.upsertConversation = [this](const QJsonObject &c) {
            calls << QStringLiteral("conversation ") + c.value(QLatin1String("id")).toString();
        };
        // Installed in the constructor so the flows of every test already see the recording hooks.
        flows.setWorkspaceHooks(hooks);
        // A one-minute lifetime keeps toasts listed while the QTRY checks wait for them.
        toasts.setLifetimeMs(60000);
    }

    // One entry per recorded request as "METHOD path", e.g. "POST /invites/Y/join", in the order
    // the requests were sent.
    QStringList paths() const
    {
        QStringList out;
        for (const ApiRequest &request : rest.requests)
            out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        return out;
    }

    // One entry per toast as "type:message", e.g. "success:" followed by the translated
    // app.invite.accepted text.
    QStringList toastTexts() const
    {
        QStringList out;
        for (const QVariant &toast : toasts.toasts()) {
            const QVariantMap map = toast.toMap();
            out << map.value(QStringLiteral("type")).toString() + QLatin1Char(':') +
                       map.value(QStringLiteral("message")).toString();
        }
        return out;
    }

    // Signs in directly with tokens a0/r0 and the user from makeAuthReply, sending no request. Any
    // request seen afterwards therefore comes from the flows reacting to the sign-in.
    void signIn() { auth.setAuth(test::makeAuthReply(QStringLiteral("a0"), QStringLiteral("r0")).value(QLatin1String("user")).toObject(), QStringLiteral("a0"), QStringLiteral("r0")); }
};

// Translated text for a key, so expectations follow the current translations rather than fixed
// strings.
QString text(const char *key) { return i18n::translate(QString::fromLatin1(key)); }

} // namespace

class TestArrivalFlows : public QObject {
    Q_OBJECT
private slots:
    // A handoff link that also carries an invite. The code is exchanged first, the invite is
    // joined only once signed in, and the server then opens on its first text channel.
    void handoffSignsInThenJoinsFollowUpInvite()
    {
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/auth/handoff/exchange"),
                              ApiReply::success(test::makeAuthReply(QStringLiteral("a1"), QStringLiteral("r1"))));
        f.rest.replies.insert(QStringLiteral("/invites/Y/join"), ApiReply::success(server(QStringLiteral("s1"))));
        // The voice channel is listed first to show that the opened channel is the first text one,
        // not the first in the list.
        f.channels = QList<QJsonObject>{channel(QStringLiteral("v1"), QStringLiteral("voice")),
                                        channel(QStringLiteral("t1"), QStringLiteral("text"))};

        QVERIFY(test::awaitTask(f.flows.handleLinks({QStringLiteral("mirvane://auth?code=X&invite=Y")})));

        QVERIFY(f.auth.isAuthenticated());
        QCOMPARE(f.secrets.get(QStringLiteral("accessToken")), std::optional<QString>(QStringLiteral("a1")));
        QCOMPARE(f.paths(), (QStringList{QStringLiteral("POST /auth/handoff/exchange"), QStringLiteral("POST /invites/Y/join")}));
        QCOMPARE(f.rest.requests.first().body->toObject().value(QLatin1String("code")).toString(), QStringLiteral("X"));
        // Order matters: the joined server is inserted and made active before its hub join and
        // workspace load, and the channel picks come last.
        QCOMPARE(f.calls, (QStringList{QStringLiteral("upsert s1"), QStringLiteral("active s1"), QStringLiteral("join s1"),
                                       QStringLiteral("load s1"), QStringLiteral("text t1"), QStringLiteral("channel t1")}));
        QCOMPARE(f.navigation.activeWorkspace(), QStringLiteral("server"));
        QCOMPARE(f.toastTexts(), QStringList{QStringLiteral("success:") + text("app.invite.accepted")});
    }

    // A second delivery while the exchange is pending is coalesced. A third after it ends is sent
    // again only if the first failed, giving 1 exchange after success and 2 after failure.
    void sameHandoffDeliveredTwice_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("exchanged once after success") << true << 1;
        QTest::newRow("tried again after failure") << false << 2;
    }
    void sameHandoffDeliveredTwice()
    {
        QFETCH(bool, succeeds);
        QFETCH(int, exchanges);
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/auth/handoff/exchange"),
                              succeeds ? ApiReply::success(test::makeAuthReply(QStringLiteral("a1"), QStringLiteral("r1")))
                                       : failure(400, "auth.handoff_invalid"));
        const QStringList links{QStringLiteral("mirvane://auth?code=X")};

        // Start list and open event arrive while the first exchange is still out.
        f.rest.hold = true;
        // Neither task is awaited. The first suspends on the held reply, and the second arrives
        // while it is still out.
        f.flows.handleLinks(links);
        f.flows.handleLinks(links);
        // One request despite two deliveries of the same code.
        QCOMPARE(f.rest.requests.size(), 1);
        f.rest.release();
        // Either outcome ends the first exchange: success signs in, while failure leaves an error
        // toast.
        QTRY_VERIFY(f.auth.isAuthenticated() || !f.toasts.toasts().isEmpty());
        QCOMPARE(f.auth.isAuthenticated(), succeeds);
        // Released so the third delivery can finish inside awaitTask.
        f.rest.hold = false;

        QVERIFY(test::awaitTask(f.flows.handleLinks(links)));
        QCOMPARE(f.rest.requests.size(), exchanges);
        if (!succeeds) {
            QVERIFY(!f.toastTexts().isEmpty());
            QVERIFY(f.toastTexts().first().startsWith(QStringLiteral("error:")));
        }
    }

    // An exchange reply with a user but no tokens counts as a failed handoff: there is no sign-in,
    // and the generic failure toast is shown.
    void handoffWithoutTokensFailsWithFallback()
    {
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/auth/handoff/exchange"),
                              ApiReply::success(QJsonObject{{QStringLiteral("user"), QJsonObject{}}}));
        QVERIFY(test::awaitTask(f.flows.runHandoff(QStringLiteral("X"))));
        QVERIFY(!f.auth.isAuthenticated());
        QCOMPARE(f.toastTexts(), QStringList{QStringLiteral("error:") + text("app.handoff.failed")});
    }

    // While signed out, an invite is only remembered, and a newer one replaces an older one.
    // Sign-in joins it once, and the same code is not joined again after a later sign-out and
    // sign-in.
    void pendingInviteJoinedOnceAtSignIn()
    {
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/invites/Y/join"), ApiReply::success(server(QStringLiteral("s1"))));
        // Z is scripted too, so a join of the replaced invite would show up as a request.
        f.rest.replies.insert(QStringLiteral("/invites/Z/join"), ApiReply::success(server(QStringLiteral("s2"))));

        // LinkCodes holds the handoff code first and the invite second; here only an invite
        // arrives, as from a start list.
        QVERIFY(test::awaitTask(f.flows.handleStartCodes(LinkCodes{std::nullopt, QStringLiteral("Z")})));
        QVERIFY(test::awaitTask(f.flows.handleLinks({QStringLiteral("mirvane://invite/Y")}))); // newer one replaces Z
        QVERIFY(f.rest.requests.isEmpty());
        QCOMPARE(f.flows.pendingInvite(), std::optional<QString>(QStringLiteral("Y")));

        f.signIn();
        // QTRY because the join starts from the sign-in change rather than from an awaited call.
        QTRY_COMPARE(f.paths(), QStringList{QStringLiteral("POST /invites/Y/join")});
        QVERIFY(!f.flows.pendingInvite());

        QVERIFY(test::awaitTask(f.auth.logout()));
        f.signIn();
        // Still one request: the invite Y taken earlier is remembered across the logout.
        QVERIFY(test::awaitTask(f.flows.handleLinks({QStringLiteral("mirvane://invite/Y")})));
        QCOMPARE(f.rest.requests.size(), 1);
    }

    // When signed in, an invite link joins at once; the doubled slash still parses to the code
    // abc.
    void inviteWhileSignedInJoinsNow()
    {
        Fixture f;
        f.signIn();
        QVERIFY(test::awaitTask(f.flows.handleLinks({QStringLiteral("mirvane://invite//abc")})));
        QCOMPARE(f.paths(), QStringList{QStringLiteral("POST /invites/abc/join")});
    }

    // Join failures. With already_member, the invite is resolved to its server, which opens with
    // an info toast. If that lookup fails, the join error's own translated message is shown. Other
    // codes fall back to the generic text. staysTaken says whether a repeat join of Y is
    // suppressed.
    void joinFailures_data()
    {
        QTest::addColumn<QByteArray>("joinCode");
        QTest::addColumn<bool>("lookupWorks");
        QTest::addColumn<QStringList>("expectedPaths");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("staysTaken");

        QTest::newRow("already a member opens the server")
            << QByteArray("invites.already_member") << true
            << QStringList{QStringLiteral("POST /invites/Y/join"), QStringLiteral("GET /invites/Y"), QStringLiteral("GET /servers/s9")}
            << QStringLiteral("info:") + text("app.invite.alreadyOpened") << true;
        QTest::newRow("already a member but lookup fails")
            << QByteArray("invites.already_member") << false
            << QStringList{QStringLiteral("POST /invites/Y/join"), QStringLiteral("GET /invites/Y")}
            << QStringLiteral("error:") + text("errors.api.invites.already_member") << false;
        QTest::newRow("other failure uses the fallback")
            << QByteArray("some.unknown_code") << true << QStringList{QStringLiteral("POST /invites/Y/join")}
            << QStringLiteral("error:") + text("app.invite.openFailed") << false;
    }
    void joinFailures()
    {
        QFETCH(QByteArray, joinCode);
        QFETCH(bool, lookupWorks);
        QFETCH(QStringList, expectedPaths);
        QFETCH(QString, toast);
        QFETCH(bool, staysTaken);
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/invites/Y/join"), failure(409, joinCode));
        // Scripted under its own path, separate from the join path, because replies are keyed by
        // the full path.
        f.rest.replies.insert(QStringLiteral("/invites/Y"),
                              lookupWorks ? ApiReply::success(QJsonObject{{QStringLiteral("serverId"), QStringLiteral("s9")}})
                                          : failure(404, "invites.not_found"));
        // Fetched because s9 is not in serverList, which is why the first row expects GET
        // /servers/s9.
        f.rest.replies.insert(QStringLiteral("/servers/s9"), ApiReply::success(server(QStringLiteral("s9"))));

        QVERIFY(test::awaitTask(f.flows.joinInvite(QStringLiteral("Y"))));
        QCOMPARE(f.paths(), expectedPaths);
        QCOMPARE(f.toastTexts(), QStringList{toast});
        if (staysTaken)
            QCOMPARE(f.calls.mid(0, 3), (QStringList{QStringLiteral("upsert s9"), QStringLiteral("active s9"), QStringLiteral("join s9")}));

        const int before = f.rest.requests.size();
        QVERIFY(test::awaitTask(f.flows.joinInvite(QStringLiteral("Y"))));
        // An opened invite sends nothing on a repeat, while a failed one is tried again, so the
        // request counts differ.
        QCOMPARE(f.rest.requests.size() == before, staysTaken);
    }

    // Channel choice: the first text channel in list order; with only a voice channel, that
    // channel becomes active while the text channel is cleared; with no channels, both are
    // cleared.
    void openServerPicksChannels_data()
    {
        QTest::addColumn<QList<QJsonObject>>("channels");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first text channel") << QList<QJsonObject>{channel("v", "voice"), channel("t1", "text"), channel("t2", "text")}
                                            << QStringList{"text t1", "channel t1"};
        QTest::newRow("voice only") << QList<QJsonObject>{channel("v", "voice")} << QStringList{"text -", "channel v"};
        QTest::newRow("no channels") << QList<QJsonObject>{} << QStringList{"text -", "channel -"};
    }
    void openServerPicksChannels()
    {
        QFETCH(QList<QJsonObject>, channels);
        QFETCH(QStringList, expected);
        Fixture f;
        f.serverList << server(QStringLiteral("s1"));
        f.channels = channels;
        // Starts on the friends workspace so the switch to the server workspace can be observed.
        f.navigation.setActiveWorkspace(QStringLiteral("friends"));
        QVERIFY(test::awaitTask(f.flows.openServer(QStringLiteral("s1"))));
        QVERIFY(f.rest.requests.isEmpty()); // already in the list: not fetched
        QCOMPARE(f.navigation.activeWorkspace(), QStringLiteral("server"));
        // The last two calls are the text channel pick and the active channel pick.
        QCOMPARE(f.calls.mid(f.calls.size() - 2), expected);
    }

    // Notification targets. A conversationId wins over a serverId. A messageId queues a jump
    // before the server opens, and a failed load clears it again. A server missing from serverList
    // triggers reloadServers instead of an upsert. An unknown channel falls back to the first text
    // channel, and a target with only a messageId does nothing.
    void notificationTargets_data()
    {
        QTest::addColumn<QJsonObject>("target");
        QTest::addColumn<bool>("serverKnown");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("expected");

        const auto t = [](std::initializer_list<std::pair<const char *, const char *>> members) {
            QJsonObject o;
            for (const auto &[k, v] : members)
                o.insert(QLatin1String(k), QLatin1String(v));
            return o;
        };
        QTest::newRow("conversation") << t({{"conversationId", "c1"}, {"serverId", "s1"}}) << true << true
                                      << QStringList{"conversation c1"};
        // No text pick in this row: a named channel that exists is opened directly, even a voice
        // one.
        QTest::newRow("channel and message") << t({{"serverId", "s1"}, {"channelId", "v1"}, {"messageId", "m1"}}) << true << true
                                             << QStringList{"jump s1/v1/m1 notification", "active s1", "join s1", "load s1", "channel v1"};
        QTest::newRow("unknown channel, unknown server")
            << t({{"serverId", "s1"}, {"channelId", "gone"}}) << false << true
            << QStringList{"reloadServers", "active s1", "join s1", "load s1", "text t1", "channel t1"};
        QTest::newRow("load fails") << t({{"serverId", "s1"}, {"channelId", "t1"}, {"messageId", "m1"}}) << true << false
                                    << QStringList{"jump s1/t1/m1 notification", "active s1", "join s1", "load s1", "clearJump"};
        QTest::newRow("nothing to open") << t({{"messageId", "m1"}}) << true << true << QStringList{};
    }
    void notificationTargets()
    {
        QFETCH(QJsonObject, target);
        QFETCH(bool, serverKnown);
        QFETCH(bool, loads);
        QFETCH(QStringList, expected);
        Fixture f;
        if (serverKnown)
            f.serverList << server(QStringLiteral("s1"));
        // std::nullopt makes the load fail, which the "load fails" row expects to end in
        // clearJump.
        f.channels = loads ? std::optional<QList<QJsonObject>>(
                                 QList<QJsonObject>{channel(QStringLiteral("v1"), QStringLiteral("voice")),
                                                    channel(QStringLiteral("t1"), QStringLiteral("text"))})
                           : std::nullopt;
        f.rest.replies.insert(QStringLiteral("/conversations/c1"), ApiReply::success(QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")}}));
        QVERIFY(test::awaitTask(f.flows.openNotificationTarget(target)));
        QCOMPARE(f.calls, expected);
        // Conversation targets switch to the friends workspace and select the conversation there.
        if (target.contains(QLatin1String("conversationId"))) {
            QCOMPARE(f.navigation.activeWorkspace(), QStringLiteral("friends"));
            QCOMPARE(f.navigation.selectedConversationId(), std::optional<QString>(QStringLiteral("c1")));
        }
    }
};

QTEST_GUILESS_MAIN(TestArrivalFlows)
#include "test_arrival_flows.moc"
