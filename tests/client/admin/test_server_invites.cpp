// The invite dialog and the invites tab against the real stores with a recording
// transport: what each right allows, the latest card after a delete, and copy marks.
#include "client/api/recording_transport.h"

#include "client/admin/server_invites.h"
#include "client/api/json_read.h"
#include "client/i18n/language.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;

namespace {

// Real stores wired to a recording transport; the copy callback appends to copied and the link
// base is fixed, so tests can read both back.
struct World {
    testing::RecordingTransport rest;
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    WorkspaceStore workspace;
    SettingsStore settings{nullptr};
    ToastStore toasts;
    QStringList copied;
    ServerInvites invites{ServerInvitesDependencies{rest, workspace, auth, toasts,
                                                    [this](QString text) { copied << text; },
                                                    [] { return QStringLiteral("https://mirvane.example"); }}};

    // The signed-in user is not the server's owner, so only the given permissions decide what the
    // invites object allows.
    explicit World(const QStringList &permissions)
    {
        i18n::useSettingsStore(&settings);
        // English, so the dialog's error text can be compared literally.
        settings.setLocalePreference(QStringLiteral("en"));
        auth.setAuth(QJsonObject{{"id", "me"}, {"username", "me"}}, "access", "refresh");
        workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "Studio"}, {"ownerId", "boss"},
                                          {"currentUserPermissions", QJsonArray::fromStringList(permissions)}}});
        workspace.setActiveServer("s1");
        // Every call on this path gets the two-invite list until a test replaces the reply.
        rest.replies.insert("/servers/s1/invites",
                            ApiReply::success(QJsonArray{QJsonObject{{"id", "i1"}, {"code", "AAA"}},
                                                         QJsonObject{{"id", "i2"}, {"code", "BBB"}}}));
    }
    // The language module keeps a pointer to this world's settings store, so it is cleared before
    // the store is destroyed.
    ~World() { i18n::useSettingsStore(nullptr); }

    // Each recorded request as method and path, in the order sent.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const ApiRequest &r : rest.requests)
            lines << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path;
        return lines;
    }
};

} // namespace

class TestServerInvites : public QObject {
    Q_OBJECT
private slots:
    void manageOnlySeesHistoryAndDeletesButCannotCreate()
    {
        World w({"ManageInvites"});
        QVERIFY(!w.invites.canCreate());
        w.invites.openTab();
        QTRY_COMPARE(w.invites.history()->count(), 2);
        QCOMPARE(w.invites.latest().value("code").toString(), QString("AAA"));
        // Without the create right the call sends nothing, so only the tab's list request is
        // recorded.
        w.invites.createInvite(false);
        QCOMPARE(w.requestLines(), QStringList{"GET /servers/s1/invites"});

        // Deleting the invite on the latest card shows the next listed one.
        w.invites.deleteInvite("i1");
        // An empty deletingId marks the delete as finished.
        QTRY_VERIFY(w.invites.deletingId().isEmpty());
        QCOMPARE(w.requestLines().last(), QString("DELETE /servers/s1/invites/i1"));
        QCOMPARE(w.invites.history()->count(), 1);
        QCOMPARE(w.invites.latest().value("code").toString(), QString("BBB"));
    }

    void createOnlyMakes24HourInvitesWithoutHistory()
    {
        World w({"CreateInvites"});
        w.invites.openTab();
        // Without the manage right, opening the tab does not fetch the history.
        QVERIFY(w.rest.requests.isEmpty());
        // The same path serves both the list and the create call, so the reply is swapped for a
        // single invite.
        w.rest.replies.insert("/servers/s1/invites", ApiReply::success(QJsonObject{{"id", "i9"}, {"code", "NEW"}}));
        w.invites.createInvite(true); // the permanent switch needs the right to manage
        QTRY_VERIFY(!w.invites.creating());
        QCOMPARE(w.requestLines(), QStringList{"POST /servers/s1/invites"});
        const QJsonObject body = w.rest.requests.first().body->toObject();
        QCOMPARE(body.value("isUnlimited").toBool(), false);
        // Without the manage right the request is sent as a limited invite lasting 24 hours.
        QCOMPARE(body.value("expiresInHours").toInt(), 24);
        QCOMPARE(w.invites.latest().value("code").toString(), QString("NEW"));
    }

    void dialogPreparesAnInviteOnEveryOpening()
    {
        World none({});
        none.invites.openDialog();
        QCOMPARE(none.invites.dialogError(), QString("You do not have permission to create invites in this server."));
        QVERIFY(none.rest.requests.isEmpty());

        World w({"CreateInvites", "ManageInvites"});
        w.rest.replies.insert("/servers/s1/invites", ApiReply::success(QJsonObject{{"id", "i9"}, {"code", "Xy7"}}));
        // Held replies wait for release, so the toggle below happens while the first create is
        // still in flight.
        w.rest.hold = true;
        w.invites.openDialog();
        QVERIFY(w.invites.preparing());
        w.invites.setPermanent(true); // a second invite, this time permanent
        w.rest.release();
        QTRY_VERIFY(!w.invites.preparing());
        // Both creates were sent, and the last one asks for no expiry at all.
        QCOMPARE(w.rest.requests.size(), 2);
        QCOMPARE(w.rest.requests.last().body->toObject().value("isUnlimited").toBool(), true);
        QVERIFY(w.rest.requests.last().body->toObject().value("expiresInHours").isNull());
        // The link joins the fixed base, the English language tag and the created code.
        QCOMPARE(w.invites.link(w.invites.dialogInvite().value("code").toString()),
                 QString("https://mirvane.example/en/invite/Xy7"));
    }

    void copyMarksTheLastPressedButton()
    {
        World w({"CreateInvites"});
        // The copied key names the button pressed last, replacing the earlier mark.
        w.invites.copy("https://mirvane.example/en/invite/Xy7", "dialog-link");
        QCOMPARE(w.invites.copiedKey(), QString("dialog-link"));
        w.invites.copy("Xy7", "dialog-code");
        QCOMPARE(w.invites.copiedKey(), QString("dialog-code"));
        QCOMPARE(w.copied, (QStringList{"https://mirvane.example/en/invite/Xy7", "Xy7"}));
        // The mark clears by itself; the test allows up to 3 s for it.
        QTRY_VERIFY_WITH_TIMEOUT(w.invites.copiedKey().isEmpty(), 3000);
    }
};

// Runs the slots under a core application, whose event loop lets the QTRY waits see queued
// replies.
QTEST_GUILESS_MAIN(TestServerInvites)
#include "test_server_invites.moc"
