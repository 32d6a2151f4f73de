/*
 * Tests for loadServerWorkspace and refreshServerWorkspace against a RecordingTransport. The
 * transport answers each path from its replies map and, with hold set, keeps answers back until
 * release(). A load sends nine GET requests together and returns the channel list. When every
 * request succeeds it writes server structure into WorkspaceStore, read states into UnreadStore
 * and voice states into VoiceStore. The tests check that one failure, a removed server or a
 * sign-out during the load stores nothing, and that empty bodies still load. They also check how a
 * refresh repairs the active channel ids.
 */
#include "client/api/recording_transport.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_loading.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using mirvane::testing::RecordingTransport;

namespace {

// Builds a channel of server s1 named after its id. Its type decides whether it takes a read state
// (text) or a voice snapshot (voice).
QJsonObject channel(const char *id, const char *type)
{
    return {{"id", id}, {"serverId", "s1"}, {"type", type}, {"name", id}};
}

// Answers for every request of a load of server s1.
void answerServerLoad(RecordingTransport &rest)
{
    // Wraps a body as a successful reply, keeping the table below short.
    const auto ok = [](const QJsonValue &body) { return ApiReply::success(body); };
    rest.replies.insert("/servers/s1", ok(QJsonObject{{"id", "s1"}, {"name", "Loaded"}}));
    rest.replies.insert("/servers/s1/channels/categories", ok(QJsonArray{QJsonObject{{"id", "k1"}}}));
    // The order v1, t1, t2, v2 mixes types, so the tests can check that order is kept and that
    // each type reaches only its own store.
    rest.replies.insert("/servers/s1/channels", ok(QJsonArray{channel("v1", "voice"), channel("t1", "text"),
                                                              channel("t2", "text"), channel("v2", "voice")}));
    rest.replies.insert("/servers/s1/members", ok(QJsonArray{QJsonObject{{"userId", "u1"}}, QJsonObject{{"userId", "u2"}}}));
    // The directory page has one member and cursor p2 while the members list has two, so the two
    // stores can be told apart.
    rest.replies.insert("/servers/s1/members/directory",
                        ok(QJsonObject{{"members", QJsonArray{QJsonObject{{"userId", "u1"}}}}, {"nextCursor", "p2"}}));
    rest.replies.insert("/servers/s1/read-states",
                        ok(QJsonArray{QJsonObject{{"channelId", "t1"}, {"unreadCount", 3}, {"lastReadMessageId", "m1"}}}));
    rest.replies.insert("/servers/s1/roles", ok(QJsonArray{QJsonObject{{"id", "r1"}}}));
    rest.replies.insert("/servers/s1/commands", ok(QJsonArray{QJsonObject{{"id", "cmd1"}}}));
    // Only v1 has a voice state, with one participant carrying just userId and displayName. The
    // load must fill the remaining fields.
    rest.replies.insert("/servers/s1/voice-state",
                        ok(QJsonArray{QJsonObject{{"channelId", "v1"},
                                                  {"participants", QJsonArray{QJsonObject{{"userId", "u2"},
                                                                                          {"displayName", "Bea"}}}}}}));
}

QStringList idsOf(const RecordList &records)
{
    QStringList ids;
    for (const QJsonObject &record : records)
        ids.append(record.value(u"id").toString());
    return ids;
}

// Owns one store of each kind and passes references to all three as WorkspaceStores. Each test
// keeps the Stores object alive until the load has finished.
struct Stores {
    WorkspaceStore workspace;
    UnreadStore unread;
    VoiceStore voice;
    WorkspaceStores refs() { return {workspace, unread, voice}; }
};

} // namespace

class TestWorkspaceLoading : public QObject {
    Q_OBJECT
private slots:
    void loadIssuesNineRequestsAtOnceAndStoresEverything()
    {
        RecordingTransport rest;
        answerServerLoad(rest);
        // With hold set no reply is delivered yet, so the request count below shows that all nine
        // go out together rather than one after another.
        rest.hold = true;
        Stores stores;
        // Server s1 starts with the name Old, so the test can see the loaded server record replace
        // it.
        stores.workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Old"}}});

        auto load = loadServerWorkspace(rest, stores.refs(), QStringLiteral("s1"));
        QCOMPARE(rest.requests.size(), 9); // all out before any answer
        for (const ApiRequest &request : rest.requests)
            QCOMPARE(request.method, QByteArray("GET"));
        // release() delivers the held replies. QCoro::waitFor then runs the event loop until the
        // load coroutine finishes.
        rest.release();
        const ApiResult<RecordList> result = QCoro::waitFor(load);

        QVERIFY(result.ok());
        QCOMPARE(idsOf(result.value), (QStringList{"v1", "t1", "t2", "v2"}));
        const WorkspaceStore &ws = stores.workspace;
        QCOMPARE(ws.servers().at(0).value(u"name").toString(), QStringLiteral("Loaded"));
        QCOMPARE(idsOf(ws.categories().value("s1")), QStringList{"k1"});
        QCOMPARE(idsOf(ws.channels().value("s1")), (QStringList{"v1", "t1", "t2", "v2"}));
        QCOMPARE(ws.members().value("s1").size(), 2);
        QCOMPARE(ws.memberDirectory().value("s1").size(), 1);
        QCOMPARE(ws.memberDirectoryStateOf("s1").nextCursor, std::optional<QString>("p2"));
        QCOMPARE(idsOf(ws.roles().value("s1")), QStringList{"r1"});
        QCOMPARE(idsOf(ws.commands().value("s1")), QStringList{"cmd1"});

        // Finds the directory request among the nine, since their order is not checked.
        const auto directoryRequest = std::find_if(rest.requests.cbegin(), rest.requests.cend(), [](const ApiRequest &r) {
            return r.path == u"/servers/s1/members/directory";
        });
        QVERIFY(directoryRequest != rest.requests.cend());
        // The first page: a limit and no cursor (absent parameters are left out).
        QCOMPARE(directoryRequest->query.size(), 1);
        QCOMPARE(directoryRequest->query.at(0).name, QStringLiteral("limit"));
        QCOMPARE(directoryRequest->query.at(0).value, std::optional<QString>("120"));

        // t1 takes its read state. t2, a listed text channel without one, gets a count of 0. Voice
        // channels get no entry at all.
        QCOMPARE(stores.unread.counts().value("t1"), 3);
        QCOMPARE(stores.unread.lastReadMessageId().value("t1"), QStringLiteral("m1"));
        QCOMPARE(stores.unread.counts().value("t2"), 0); // listed text channel without a read state
        QVERIFY(!stores.unread.counts().contains("v1"));

        const RecordList inV1 = stores.voice.channelParticipants().value("v1");
        QCOMPARE(inV1.size(), 1);
        QCOMPARE(inV1.at(0).value(u"displayName").toString(), QStringLiteral("Bea"));
        // Fields missing from the voice-state participant are filled in: the three flags as false
        // and screenShareLabel as null.
        for (const char *flag : {"isMuted", "isSpeaking", "isScreenSharing"})
            QCOMPARE(inV1.at(0).value(QLatin1String(flag)), QJsonValue(false));
        QVERIFY(inV1.at(0).value(u"screenShareLabel").isNull());
        // v2, a listed voice channel with no voice state, gets an empty snapshot. The text channel
        // t1 gets none.
        QVERIFY(stores.voice.channelParticipants().contains("v2"));
        QVERIFY(stores.voice.channelParticipants().value("v2").isEmpty());
        QVERIFY(!stores.voice.channelParticipants().contains("t1"));
    }

    void anyFailureStoresNothing_data()
    {
        QTest::addColumn<QString>("path");
        // One row per request path. In each row that one request fails and the other eight
        // succeed.
        for (const char *path : {"/servers/s1", "/servers/s1/channels/categories", "/servers/s1/channels",
                                 "/servers/s1/members", "/servers/s1/members/directory", "/servers/s1/read-states",
                                 "/servers/s1/roles", "/servers/s1/commands", "/servers/s1/voice-state"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }

    void anyFailureStoresNothing()
    {
        QFETCH(QString, path);
        RecordingTransport rest;
        answerServerLoad(rest);
        // The failure carries status 500, which the load must pass back in its error.
        rest.replies.insert(path, ApiReply::failure(ApiError::fromReply(500, R"({"code":"x.failed"})")));
        Stores stores;
        stores.workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Old"}}});

        const ApiResult<RecordList> result = QCoro::waitFor(loadServerWorkspace(rest, stores.refs(), "s1"));

        QVERIFY(!result.ok());
        QCOMPARE(result.error->status, std::optional<int>(500));
        // One failed request means nothing is written. s1 keeps its old name and every map stays
        // empty.
        QCOMPARE(stores.workspace.servers().at(0).value(u"name").toString(), QStringLiteral("Old"));
        QVERIFY(stores.workspace.categories().isEmpty());
        QVERIFY(stores.workspace.channels().isEmpty());
        QVERIFY(stores.workspace.members().isEmpty());
        QVERIFY(stores.workspace.memberDirectory().isEmpty());
        QVERIFY(stores.workspace.memberDirectoryState().isEmpty());
        QVERIFY(stores.workspace.roles().isEmpty());
        QVERIFY(stores.workspace.commands().isEmpty());
        QVERIFY(stores.unread.counts().isEmpty());
        QVERIFY(stores.voice.channelParticipants().isEmpty());
    }

    // The replies arrive after the server was removed (left, deleted, banned) or after
    // sign-out: its structure must not come back into the stores.
    void lateLoadStoresNothing_data()
    {
        QTest::addColumn<bool>("signOut"); // else the server is removed
        QTest::newRow("server removed") << false;
        QTest::newRow("signed out") << true;
    }
    void lateLoadStoresNothing()
    {
        QFETCH(bool, signOut);
        RecordingTransport rest;
        answerServerLoad(rest);
        rest.hold = true;
        Stores stores;
        // Server s2 is there so that removing s1 leaves exactly one server.
        stores.workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Old"}}, QJsonObject{{"id", "s2"}}});

        auto load = loadServerWorkspace(rest, stores.refs(), QStringLiteral("s1"));
        if (signOut) {
            // For sign-out, the transport session is advanced and the workspace reset while
            // replies are held. The load's error then reports sessionEnded, which a plain server
            // removal does not.
            rest.session.advance();
            stores.workspace.reset();
        } else {
            stores.workspace.removeServer(QStringLiteral("s1"));
        }
        rest.release();
        const ApiResult<RecordList> result = QCoro::waitFor(load);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->sessionEnded, signOut);
        QVERIFY(!stores.workspace.channels().contains("s1"));
        QVERIFY(!stores.workspace.members().contains("s1"));
        QVERIFY(!stores.workspace.roles().contains("s1"));
        QVERIFY(stores.unread.counts().isEmpty());
        QVERIFY(stores.voice.channelParticipants().isEmpty());
        // Sign-out clears every server. Removal leaves only s2.
        QCOMPARE(stores.workspace.servers().size(), signOut ? 0 : 1);
    }

    void malformedRepliesDoNotCrash()
    {
        RecordingTransport rest; // every request answers with an empty body
        Stores stores;
        // Empty bodies still count as success. The load returns no channels, stores an empty
        // channel list for s1 and keeps no directory cursor.
        const ApiResult<RecordList> result = QCoro::waitFor(loadServerWorkspace(rest, stores.refs(), "s1"));
        QVERIFY(result.ok());
        QVERIFY(result.value.isEmpty());
        QVERIFY(stores.workspace.channels().value("s1").isEmpty());
        QVERIFY(!stores.workspace.memberDirectoryStateOf("s1").nextCursor);
    }

    // Each row gives the active server, active channel and active text channel before a refresh of
    // s1, and the ids expected after it. The loaded text channels are t1 and t2, so an id not
    // found is replaced with t1. A row whose active server is s2 leaves both ids untouched.
    void refreshRepairsActiveChannels_data()
    {
        QTest::addColumn<QString>("activeServer");
        QTest::addColumn<QString>("activeChannel");
        QTest::addColumn<QString>("activeText");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QString>("expectedChannel");
        QTest::addColumn<QString>("expectedText");

        QTest::newRow("both still there") << "s1" << "v1" << "t2" << false << "v1" << "t2";
        QTest::newRow("text channel gone") << "s1" << "v1" << "gone" << false << "v1" << "t1";
        QTest::newRow("active channel gone") << "s1" << "gone" << "t2" << false << "t1" << "t2";
        // Under Refresh an empty active channel stays empty, while the empty text channel still
        // takes t1.
        QTest::newRow("opened before channels loaded") << "s1" << "" << "" << false << "" << "t1";
        QTest::newRow("selection fills empty channel") << "s1" << "" << "" << true << "t1" << "t1";
        QTest::newRow("other server active") << "s2" << "gone" << "gone" << false << "gone" << "gone";
    }

    void refreshRepairsActiveChannels()
    {
        QFETCH(QString, activeServer);
        QFETCH(QString, activeChannel);
        QFETCH(QString, activeText);
        QFETCH(bool, selection);
        QFETCH(QString, expectedChannel);
        QFETCH(QString, expectedText);

        RecordingTransport rest;
        answerServerLoad(rest);
        Stores stores;
        stores.workspace.setActiveServer(activeServer);
        stores.workspace.setActiveChannel(activeChannel);
        stores.workspace.setActiveTextChannel(activeText);

        // Selection also fills an empty active channel, which Refresh leaves empty.
        const auto repair = selection ? ActiveChannelRepair::Selection : ActiveChannelRepair::Refresh;
        QVERIFY(QCoro::waitFor(refreshServerWorkspace(rest, stores.refs(), "s1", repair)).ok());

        QCOMPARE(stores.workspace.activeChannelId(), expectedChannel);
        QCOMPARE(stores.workspace.activeTextChannelId(), expectedText);
    }

    void failedRefreshLeavesActiveChannels()
    {
        RecordingTransport rest;
        answerServerLoad(rest);
        // A no-reply failure on roles makes the whole refresh fail.
        rest.replies.insert("/servers/s1/roles", ApiReply::failure(ApiError::noReply()));
        Stores stores;
        stores.workspace.setActiveServer("s1");
        stores.workspace.setActiveTextChannel("gone");
        QVERIFY(!QCoro::waitFor(refreshServerWorkspace(rest, stores.refs(), "s1")).ok());
        // A failed refresh repairs nothing, so the stale text channel id gone is kept.
        QCOMPARE(stores.workspace.activeTextChannelId(), QStringLiteral("gone"));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceLoading)
#include "test_workspace_loading.moc"
