// The whole client layer (stores, services, root, page) against the development service
// running in this process on loopback: the ways in (handoff, invites), the initial load
// of the workspace and the hub, and a reload while requests are in flight.
#include "client/app/arrival_flows.h"
#include "client/app/hub_control.h"
#include "client/app/workspace_page.h"
#include "client/client_layer.h"
#include "client/client_services.h"
#include "client/host/host_protocol.h"
#include "client/i18n/translate.h"
#include "client/notifications/desktop_notifier.h"
#include "client/state/presence_preference_store.h"
#include "client/realtime/hub_connection.h"
#include "client/realtime/hub_service.h"
#include "client/session/key_value_storage.h"
#include "client/state/auth_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "devservice/service_harness.h"
#include "auth/sessions.h"
#include "core/events.h"
#include "hub/hub.h"
#include "support/await_task.h"
#include "support/in_memory_host_services.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QQmlComponent>
#include <memory>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

using namespace mirvane;
using devservice::testing::ServiceHarness;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// One client UI as the host builds it, without a root view.
struct Client {
    MemoryKeyValueStorage persistent;
    MemoryKeyValueStorage perRun;
    std::unique_ptr<ClientLayer> layer;
    QStringList stages;

    explicit Client(const QStringList &links, HostServices *host = nullptr)
    {
        ClientLayerSetup setup;
        setup.persistentStorage = &persistent;
        setup.runStorage = &perRun;
        setup.startLinks = links;
        setup.hostServices = host;
        layer = std::make_unique<ClientLayer>(std::move(setup));
        // Without a secret service the session can load before the constructor returns;
        // its stage was then announced before anyone listened.
        if (layer->sessionReady())
            stages << s("session-loaded");
        QObject::connect(layer.get(), &ClientLayer::stageReached, [this](const QString &stage) { stages << stage; });
    }

    ClientServices &services() const { return layer->services(); }

    QStringList toastsOfType(const QString &type) const
    {
        QStringList messages;
        for (const QVariant &toast : services().toasts().toasts()) {
            const QVariantMap map = toast.toMap();
            if (map.value(s("type")).toString() == type)
                messages << map.value(s("message")).toString();
        }
        return messages;
    }
};

} // namespace

class TestClientServices : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceHarness> m_service;

    QString handoffLink(const QString &userId, const QString &invite = {})
    {
        QString link = s("mirvane://auth?code=") + devservice::issueHandoffCode(*m_service->service, userId);
        if (!invite.isEmpty())
            link += s("&invite=") + invite;
        return link;
    }

    // A fresh owner with one server and an unlimited invite to it: {token, serverId, code}.
    std::tuple<QString, QString, QString> serverWithInvite(const QString &owner)
    {
        const QString token = devservice::testing::tokenOf(m_service->registerUser(owner));
        const auto server = m_service->request("POST", s("/servers"), QJsonObject{{s("name"), owner + s(" place")}}, token);
        const QString serverId = server.object().value(s("id")).toString();
        const auto invite = m_service->request("POST", s("/servers/") + serverId + s("/invites"),
                                               QJsonObject{{s("isUnlimited"), true}}, token);
        return {token, serverId, invite.object().value(s("code")).toString()};
    }

    int memberCount(const QString &token, const QString &serverId, const QString &userId)
    {
        int count = 0;
        const auto members = m_service->request("GET", s("/servers/") + serverId + s("/members"), {}, token).array();
        for (const QJsonValue &member : members)
            count += member.toObject().value(s("userId")).toString() == userId ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        devservice::Options options;
        options.seed = s("demo");
        m_service = std::make_unique<ServiceHarness>(options);
        // The client reads its service address once per process.
        qputenv("MIRVANE_SERVICE_URL", m_service->service->baseUrl().toUtf8());
        qputenv("MIRVANE_WEBSITE_URL", m_service->service->baseUrl().toUtf8());
    }

    // docs/client-objects.md is what the views are written against: every object it lists
    // is a singleton of Mirvane.Views under its name, with the type, properties and
    // invokables it names.
    void objectsMatchTheViewsContract()
    {
        QFile file(QDir(qEnvironmentVariable("MIRVANE_SOURCE_DIR")).filePath(s("docs/client-objects.md")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString doc = QString::fromUtf8(file.readAll());
        Client client({});
        QQmlEngine *engine = client.layer->engine();

        const QRegularExpression row(s("^\\| `(\\w+)` \\| (`(\\w+)`)?"), QRegularExpression::MultilineOption);
        int rows = 0;
        for (auto it = row.globalMatch(doc); it.hasNext();) {
            const auto match = it.next();
            ++rows;
            // Read as a view reads it.
            QQmlComponent component(engine);
            component.setData(("import QtQml\nimport Mirvane.Views\nQtObject { property QtObject object: " +
                               match.captured(1) + " }").toUtf8(),
                              QUrl());
            std::unique_ptr<QObject> view(component.create());
            QVERIFY2(view, qPrintable(component.errorString()));
            QObject *object = view->property("object").value<QObject *>();
            QVERIFY2(object, qPrintable(match.captured(1)));
            if (!match.captured(3).isEmpty())
                QVERIFY2(QString::fromLatin1(object->metaObject()->className()).endsWith(match.captured(3)),
                         qPrintable(match.captured(1)));
        }
        QCOMPARE(rows, 56);

        // The page's section: properties as "- `name` (type...", invokables as "`name(...)`".
        const QString page = doc.section(s("## `WorkspacePage`"), 1).section(s("\n## "), 0, 0);
        const QMetaObject *meta = client.services().workspacePage().metaObject();
        const QStringList properties{s("loading"), s("started"), s("focusText"), s("conversationList"),
                                     s("friendContacts"), s("groupDialogOpen"), s("groupDialogSubmitting"),
                                     s("homeUnreadCount"), s("notificationCentreOpen")};
        for (const QString &name : properties) {
            QVERIFY2(page.contains(u'`' + name + u'`'), qPrintable(name));
            const int index = meta->indexOfProperty(name.toLatin1());
            QVERIFY2(index >= 0 && (meta->property(index).hasNotifySignal() || meta->property(index).isConstant()),
                     qPrintable(name));
        }
        QVERIFY(meta->property(meta->indexOfProperty("notificationCentreOpen")).isWritable());
        const QRegularExpression call(s("`(\\w+)\\(([^)]*)\\)`"));
        int invokables = 0;
        for (auto it = call.globalMatch(page); it.hasNext();) {
            const auto match = it.next();
            const int arguments = match.captured(2).isEmpty() ? 0 : int(match.captured(2).count(u',')) + 1;
            bool found = false;
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                found = found || (method.name() == match.captured(1).toLatin1() &&
                                  method.methodType() == QMetaMethod::Method && method.parameterCount() == arguments);
            }
            QVERIFY2(found, qPrintable(match.captured(0)));
            ++invokables;
        }
        QVERIFY(invokables >= 17);
        const QMetaObject *hub = client.services().hubControl().metaObject();
        QVERIFY(hub->indexOfMethod("reconnect()") >= 0);
        QVERIFY(hub->indexOfProperty("reconnecting") >= 0);
    }

    void userWithoutServersLandsOnEmptyWorkspace()
    {
        const QString userId = devservice::testing::idOf(m_service->registerUser(s("lonely")));
        Client client({handoffLink(userId)});
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);
        const ClientServices &services = client.services();
        QVERIFY(services.auth().isAuthenticated());
        QVERIFY(services.workspace().servers().isEmpty());
        QVERIFY(services.workspace().activeServerId().isEmpty());
        QCOMPARE(services.navigation().activeWorkspace(), s("server"));
        QVERIFY(!services.workspacePage().loading());
        QCOMPARE(services.hubStatus().status(), s("connected"));
        QCOMPARE(client.stages.mid(0, 5), (QStringList{s("session-loaded"), s("signed-in"), s("workspace-loading"),
                                                        s("workspace-hub"), s("workspace-ready")}));
        QVERIFY(client.toastsOfType(s("error")).isEmpty());
    }

    void firstServerSelectedAfterHubStarts()
    {
        const auto login = m_service->request("POST", s("/auth/login"),
                                              QJsonObject{{s("identifier"), s("mira")}, {s("password"), s("mirvane-demo")}});
        const QString userId = login.object().value(s("user")).toObject().value(s("id")).toString();
        QVERIFY(!userId.isEmpty());
        Client client({handoffLink(userId)});
        ClientServices &services = client.services();
        QStringList probes;
        services.hub().setEventHandlers([&probes](HubConnection &connection) {
            connection.on(s("Probe"), [&probes](const QJsonArray &arguments) {
                probes << arguments.first().toObject().value(s("to")).toString();
            });
        });
        QString statusWhenSelected;
        QObject::connect(&services.workspace(), &WorkspaceStore::activeServerIdChanged, [&] {
            if (statusWhenSelected.isEmpty())
                statusWhenSelected = services.hubStatus().status();
        });
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);

        const WorkspaceStore &workspace = services.workspace();
        QVERIFY(workspace.servers().size() >= 2);
        const QString first = workspace.servers().first().value(s("id")).toString();
        QCOMPARE(workspace.activeServerId(), first);
        QCOMPARE(statusWhenSelected, s("connected"));
        QVERIFY(client.stages.indexOf(s("server-loaded")) < client.stages.indexOf(s("workspace-ready")));
        // The whole structure was stored.
        for (const auto *map : {&workspace.channels(), &workspace.categories(), &workspace.roles(), &workspace.members()})
            QVERIFY(map->contains(first));
        QCOMPARE(workspace.activeTextChannelId(), firstTextChannelId(workspace.channels().value(first)));
        QVERIFY(!workspace.activeTextChannelId().isEmpty());
        QVERIFY(workspace.memberDirectory().contains(first));

        // The hub put this connection into the server's group.
        m_service->service->hub().toGroup(devservice::serverGroup(first), s("Probe"), QJsonObject{{s("to"), first}});
        QTRY_COMPARE(probes, QStringList{first});

        // The UI reloads while a server load is on its way: nothing may touch what is gone.
        services.workspacePage().refreshServer(first);
        services.workspacePage().selectServer(workspace.servers().at(1).value(s("id")).toString());
        client.layer.reset();
        QTest::qWait(300);
    }

    // The invited server is the one that stays open, also for a guest with servers of
    // their own (the initial load must not replace it with the first of them).
    void handoffWithFollowUpInvite_data()
    {
        QTest::addColumn<bool>("ownServer");
        QTest::newRow("no servers of their own") << false;
        QTest::newRow("a server of their own") << true;
    }
    void handoffWithFollowUpInvite()
    {
        QFETCH(bool, ownServer);
        const QString tag = ownServer ? s("b") : s("a");
        const auto [ownerToken, serverId, code] = serverWithInvite(s("owner1") + tag);
        const QJsonObject guest = m_service->registerUser(s("guest1") + tag);
        const QString guestId = devservice::testing::idOf(guest);
        if (ownServer)
            m_service->request("POST", s("/servers"), QJsonObject{{s("name"), s("Own place")}},
                               devservice::testing::tokenOf(guest));
        Client client({handoffLink(guestId, code)});
        QTRY_VERIFY_WITH_TIMEOUT(client.toastsOfType(s("success")).contains(i18n::translate(s("app.invite.accepted"))),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);
        const ClientServices &services = client.services();
        QVERIFY(services.auth().isAuthenticated());
        QCOMPARE(services.workspace().activeServerId(), serverId);
        QCOMPARE(services.workspace().servers().size(), ownServer ? 2 : 1);
        QTRY_VERIFY(services.workspace().channels().contains(serverId));
        QCOMPARE(memberCount(ownerToken, serverId, guestId), 1);
        QVERIFY(client.toastsOfType(s("error")).isEmpty());
    }

    void pendingInviteJoinedOnceAtSignIn()
    {
        const auto [ownerToken, serverId, code] = serverWithInvite(s("owner2"));
        const QString guestId = devservice::testing::idOf(m_service->registerUser(s("guest2")));
        Client client({s("mirvane://invite/") + code});
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("session-loaded")), 15000);
        ClientServices &services = client.services();
        QVERIFY(!services.auth().isAuthenticated());
        QCOMPARE(services.arrivals().pendingInvite(), std::optional<QString>(code));

        // The same invite arrives again before sign-in: still one slot, one join.
        QVERIFY(test::awaitTask(services.arrivals().handleLinks({s("mirvane://invite/") + code})));
        QVERIFY(test::awaitTask(services.arrivals().handleLinks({handoffLink(guestId)}), 15000));
        QVERIFY(services.auth().isAuthenticated());
        QTRY_COMPARE_WITH_TIMEOUT(client.toastsOfType(s("success")).size(), 1, 15000);
        QVERIFY(!services.arrivals().pendingInvite());
        QCOMPARE(memberCount(ownerToken, serverId, guestId), 1);
        QTRY_COMPARE(services.workspace().activeServerId(), serverId);
        QTest::qWait(200);
        QCOMPARE(client.toastsOfType(s("success")).size(), 1);
        QVERIFY(client.toastsOfType(s("error")).isEmpty());
    }

    void sameHandoffLinkTwiceExchangedOnce()
    {
        const QString userId = devservice::testing::idOf(m_service->registerUser(s("twice")));
        const QString link = handoffLink(userId);
        Client client({link});
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("signed-in")), 15000);
        // A second exchange of the used code would be refused and show the handoff error.
        QVERIFY(test::awaitTask(client.services().arrivals().handleLinks({link})));
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);
        QVERIFY(client.toastsOfType(s("error")).isEmpty());
        QVERIFY(client.services().auth().isAuthenticated());
    }

    void alreadyMemberOpensServer()
    {
        const auto [ownerToken, serverId, code] = serverWithInvite(s("owner3"));
        const QString ownerId = devservice::testing::idOf(
            m_service->request("POST", s("/auth/login"), QJsonObject{{s("identifier"), s("owner3")},
                                                                   {s("password"), s("password1")}}).object());
        Client client({handoffLink(ownerId, code)});
        QTRY_VERIFY_WITH_TIMEOUT(client.toastsOfType(s("info")).contains(i18n::translate(s("app.invite.alreadyOpened"))),
                                 15000);
        QCOMPARE(client.services().workspace().activeServerId(), serverId);
        QCOMPARE(client.services().navigation().activeWorkspace(), s("server"));
        QVERIFY(client.toastsOfType(s("error")).isEmpty());
    }

    // The host rebuilds the client UI from the event loop, at any point of the way in;
    // replies that arrive afterwards must find nothing to touch.
    void reloadAtEveryStage_data()
    {
        QTest::addColumn<QString>("stage");
        for (const char *stage : {"session-loaded", "signed-in", "workspace-loading", "workspace-hub", "server-loaded"})
            QTest::newRow(stage) << s(stage);
    }
    void reloadAtEveryStage()
    {
        QFETCH(QString, stage);
        const auto login = m_service->request("POST", s("/auth/login"),
                                              QJsonObject{{s("identifier"), s("deniz")}, {s("password"), s("mirvane-demo")}});
        const QString userId = login.object().value(s("user")).toObject().value(s("id")).toString();
        auto client = std::make_unique<Client>(QStringList{handoffLink(userId)});
        bool reloaded = false;
        QObject::connect(client->layer.get(), &ClientLayer::stageReached, client->layer.get(),
                         [&, layer = client->layer.get()](const QString &reached) {
                             if (reached != stage)
                                 return;
                             QMetaObject::invokeMethod(
                                 layer, [&] { client.reset(); reloaded = true; }, Qt::QueuedConnection);
                         });
        QTRY_VERIFY_WITH_TIMEOUT(reloaded, 15000);
        QTest::qWait(400);
        // A new client UI in the same process still works.
        Client after({handoffLink(userId)});
        QTRY_VERIFY_WITH_TIMEOUT(after.stages.contains(s("workspace-ready")), 15000);
    }

    // Inside the desktop host: the start links come from its deep-link service, tray picks
    // change the presence and sign out, and an activated desktop notification opens its server.
    void desktopHostWiring()
    {
        const QJsonObject auth = m_service->registerUser(s("hosted"));
        const QString token = devservice::testing::tokenOf(auth);
        const auto create = [&](const char *name) {
            return m_service->request("POST", s("/servers"), QJsonObject{{s("name"), s(name)}}, token)
                .object().value(s("id")).toString();
        };
        const QString first = create("First");
        testing::InMemoryHostServices host;
        QStringList trayStates;
        host.commandBridge.setTrayMenuStateSink([&](bool signedIn, const QString &presence) {
            trayStates << (signedIn ? s("in ") : s("out ")) + presence;
            return true;
        });
        host.startLinks = QStringList{handoffLink(devservice::testing::idOf(auth))};
        Client client({}, &host);
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);
        ClientServices &services = client.services();
        QCOMPARE(services.workspace().activeServerId(), first);

        const auto tray = [&](const QJsonObject &payload) {
            host.eventBus.send(QString(hostproto::trayActionEvent), QJsonValue(payload));
        };
        tray({{s("kind"), s("setPresence")}, {s("presence"), s("dnd")}});
        QTRY_COMPARE(services.presencePreference().preference(), s("dnd"));
        QTRY_COMPARE(trayStates.last(), s("in dnd"));
        QTRY_COMPARE(services.auth().user()->value(s("status")).toString(), s("dnd"));
        QTRY_COMPARE(m_service->request("GET", s("/users/me"), {}, token).object().value(s("status")).toString(), s("dnd"));

        // A server made elsewhere after the start: opening its notification reloads the list.
        const QString second = create("Second");
        const auto channels = m_service->request("GET", s("/servers/") + second + s("/channels"), {}, token).array();
        QVERIFY(!channels.isEmpty());
        const QString channelId = channels.first().toObject().value(s("id")).toString();
        const QJsonObject item{{s("id"), s("n1")}, {s("serverId"), second}, {s("channelId"), channelId}};
        host.emitNotificationAction(QJsonObject{{s("extra"), DesktopNotifier::extraFor(item)}});
        QTRY_COMPARE_WITH_TIMEOUT(services.workspace().activeServerId(), second, 10000);
        QTRY_COMPARE(services.workspace().activeChannelId(), channelId);
        QCOMPARE(services.workspace().servers().size(), 2);

        tray({{s("kind"), s("logout")}});
        QTRY_VERIFY(!services.auth().isAuthenticated());
        QVERIFY(!services.workspacePage().started());
        QCOMPARE(services.presencePreference().preference(), s("online"));
        QVERIFY(services.workspace().servers().isEmpty());
        QTRY_COMPARE(trayStates.last(), s("out online"));
        QCOMPARE(trayStates.first(), s("out online")); // at the start, before the handoff
        QVERIFY(trayStates.contains(s("in online")));
    }

    void signOutResetsAndStopsHub()
    {
        const QString userId = devservice::testing::idOf(m_service->registerUser(s("leaver")));
        Client client({handoffLink(userId)});
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);
        ClientServices &services = client.services();
        QCOMPARE(services.hubStatus().status(), s("connected"));
        QVERIFY(test::awaitTask(services.auth().logout(), 15000));
        QVERIFY(!services.auth().isAuthenticated());
        QVERIFY(!services.workspacePage().started());
        QTRY_VERIFY(!services.hub().connection());
        QCOMPARE(services.hubStatus().status(), s("disconnected"));
        QVERIFY(client.stages.contains(s("signed-out")));
    }

    // The hub's events reach the stores: a rename by the owner shows on the member's rail.
    void hubEventsReachTheStores()
    {
        const auto [ownerToken, serverId, code] = serverWithInvite(s("renamer"));
        const QJsonObject watcher = m_service->registerUser(s("watcher"));
        QCOMPARE(m_service->request("POST", s("/invites/") + code + s("/join"), QJsonObject{},
                                    devservice::testing::tokenOf(watcher)).status / 100, 2);
        Client client({handoffLink(devservice::testing::idOf(watcher))});
        QTRY_VERIFY_WITH_TIMEOUT(client.stages.contains(s("workspace-ready")), 15000);
        const WorkspaceStore &workspace = client.services().workspace();
        QCOMPARE(workspace.activeServerId(), serverId);

        QCOMPARE(m_service->request("PATCH", s("/servers/") + serverId, QJsonObject{{s("name"), s("Renamed place")}},
                                    ownerToken).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(workspace.servers().first().value(s("name")).toString(), s("Renamed place"), 10000);
    }
};

QTEST_MAIN(TestClientServices)
#include "test_client_services.moc"
