// The create or join dialog's object and the rail menu's rules, against the real stores
// with a recording transport: a link joins with its code (query ignored), answers land in
// the server list, failures become the dialog's error line; which rail items a server
// offers, and where the rail menu sits.
#include "client/api/recording_transport.h"

#include "client/admin/server_membership.h"
#include "client/i18n/language.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/settings_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

struct World {
    testing::RecordingTransport rest;
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    WorkspaceStore workspace;
    SettingsStore settings{nullptr};
    ServerMembership membership{ServerMembershipDependencies{rest, workspace, auth}};

    World()
    {
        i18n::useSettingsStore(&settings);
        settings.setLocalePreference(QStringLiteral("en"));
        auth.setAuth(QJsonObject{{"id", "me"}, {"username", "me"}, {"displayName", "Me"}}, "access", "refresh");
        workspace.setServers({QJsonObject{{"id", "mine"}, {"name", "Mine"}, {"ownerId", "me"}},
                              QJsonObject{{"id", "roles"}, {"name", "Roles"}, {"ownerId", "x"},
                                          {"currentUserPermissions", QJsonArray{"ManageRoles"}}},
                              QJsonObject{{"id", "admin"}, {"name", "Admin"}, {"ownerId", "x"},
                                          {"currentUserPermissions", QJsonArray{"Administrator"}}},
                              QJsonObject{{"id", "plain"}, {"name", "Plain"}, {"ownerId", "x"},
                                          {"currentUserPermissions", QJsonArray{"CreateInvites", "ManageInvites"}}}});
    }
    ~World() { i18n::useSettingsStore(nullptr); }
    QStringList serverIds() const
    {
        QStringList ids;
        for (const QJsonObject &server : workspace.servers())
            ids << server.value("id").toString();
        return ids;
    }
};

} // namespace

class TestServerMembership : public QObject {
    Q_OBJECT
private slots:
    // A full link, a link with a query or fragment after the code, the app's own scheme
    // and a bare code all join with the code alone.
    void joinsWithTheCode_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("web link") << "https://mirvane.app/en/invite/AbC123";
        QTest::newRow("query ignored") << "  https://mirvane.app/tr/invite/AbC123?utm=x#top ";
        QTest::newRow("app scheme") << "mirvane://invite/AbC123";
        QTest::newRow("bare code") << "AbC123";
    }
    void joinsWithTheCode()
    {
        QFETCH(QString, pasted);
        World w;
        w.rest.replies.insert("/invites/AbC123/join", ApiReply::success(QJsonObject{{"id", "new"}, {"name", "New"}}));
        QSignalSpy done(&w.membership, &ServerMembership::done);
        w.rest.hold = true;
        w.membership.join(pasted);
        QCOMPARE(w.membership.busy(), QString("join"));
        w.membership.join("other"); // one request at a time
        QCOMPARE(w.rest.requests.size(), 1);
        w.rest.release();
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(w.rest.requests.first().path, QString("/invites/AbC123/join"));
        QCOMPARE(w.serverIds().last(), QString("new"));
        QVERIFY(w.membership.busy().isEmpty());
    }

    // Create sends the trimmed name; blanks send nothing.
    void createsWithTheTrimmedName()
    {
        World w;
        w.membership.create("   ");
        QVERIFY(w.rest.requests.isEmpty());
        w.rest.replies.insert("/servers", ApiReply::success(QJsonObject{{"id", "made"}, {"name", "Studio"}}));
        QSignalSpy done(&w.membership, &ServerMembership::done);
        w.membership.create("  Studio  ");
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(w.rest.requests.first().body->toObject().value("name").toString(), QString("Studio"));
        QVERIFY(w.serverIds().contains("made"));
    }

    // Failures stay in the dialog: the service's text for its code, else the fallback.
    void failuresBecomeTheErrorLine_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("join, unknown code") << "join" << QByteArray(R"({"code":"zzz.unknown"})")
                                            << "The invite code or link is not valid.";
        QTest::newRow("join, expired") << "join" << QByteArray(R"({"code":"invites.expired"})")
                                       << "This invite has expired.";
        QTest::newRow("create, unknown code") << "create" << QByteArray("{}") << "The server could not be created.";
    }
    void failuresBecomeTheErrorLine()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        World w;
        const ApiReply failure = ApiReply::failure(ApiError::fromReply(400, body));
        w.rest.replies.insert("/invites/X/join", failure);
        w.rest.replies.insert("/servers", failure);
        QSignalSpy done(&w.membership, &ServerMembership::done);
        if (call == "join")
            w.membership.join("X");
        else
            w.membership.create("X");
        QTRY_VERIFY(w.membership.busy().isEmpty());
        QCOMPARE(w.membership.errorText(), text);
        QCOMPARE(done.size(), 0);
        QCOMPARE(w.serverIds().size(), 4);
        w.membership.clearError();
        QVERIFY(w.membership.errorText().isEmpty());
    }

    // Settings for the owner or with ManageServerSettings or ManageRoles (Administrator
    // holds both); the owner deletes, everyone else leaves.
    void railMenuItems_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << "mine" << true << true;
        QTest::newRow("roles") << "roles" << true << false;
        QTest::newRow("administrator") << "admin" << true << false;
        QTest::newRow("invites only") << "plain" << false << false;
    }
    void railMenuItems()
    {
        QFETCH(QString, server);
        QFETCH(bool, settings);
        QFETCH(bool, owner);
        World w;
        const QVariantMap menu = w.membership.railMenu(server);
        QCOMPARE(menu.value("settings").toBool(), settings);
        QCOMPARE(menu.value("owner").toBool(), owner);
    }

    // At the pointer, at least 212 px from the right and 96 px from the bottom edge.
    void railMenuPosition()
    {
        World w;
        QCOMPARE(w.membership.railMenuPosition({100, 100}, {1200, 800}), QPointF(100, 100));
        QCOMPARE(w.membership.railMenuPosition({1150, 780}, {1200, 800}), QPointF(988, 704));
    }
};

QTEST_GUILESS_MAIN(TestServerMembership)
#include "test_server_membership.moc"
