// The connection banner over the real hub service and hub control, with a hub on loopback.
// Its Reconnect button is busy exactly while the control's attempt runs: a reconnect that
// reaches the hub hides the banner, and one that ends without a token (the status stays
// "disconnected", so nothing else would tell the banner) gives the button back.
#include "view_fixture.h"

#include "client/api/rest_client.h"
#include "client/app/hub_control.h"
#include "client/realtime/hub_service.h"
#include "client/views/view_objects.h"
#include "support/await_task.h"
#include "support/fake_hub.h"
#include "support/session_fixture.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;
using namespace std::chrono_literals;

namespace {

HubServiceOptions hubOptions(const FakeHub &hub)
{
    HubServiceOptions options;
    options.connection.url = hub.url();
    options.connection.handshakeTimeout = 2000ms;
    options.connection.reconnectDelays = {}; // a lost connection closes at once
    options.latencyProbePeriod = 60s;
    return options;
}

struct Rig {
    test::ViewFixture views;
    FakeHub hub;
    test::SessionFixture session;
    RestClient rest{session.session, session.apiBase};
    HubService service{session.session, rest, views.hubStatus, hubOptions(hub)};
    HubControl control{service, views.hubStatus};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> banner;

    Rig()
    {
        hub.answerInvocations = true;
        session.server.setHandler([](const test::RecordedRequest &) -> std::optional<test::ScriptedResponse> {
            return test::ScriptedResponse::json(200, QJsonObject{});
        });
        engine.addImportPath(QStringLiteral(":/"));
        views.expose(engine);
        ViewObjects::attach(engine, {{"Hub", &control}});
        QQmlComponent component(&engine);
        component.setData("import Mirvane.Views\nConnectionBanner { width: 640 }", QUrl());
        banner.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!banner)
            qWarning() << component.errors();
        window.resize(700, 120);
        if (banner)
            banner->setParentItem(window.contentItem());
        window.show();
    }

    QQuickItem *button() const { return banner->findChild<QQuickItem *>(QStringLiteral("bannerButton")); }

    void pressReconnect()
    {
        QQuickItem *target = button();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Signed in and connected, then the hub drops the socket; with no reconnect delays the
    // status ends "disconnected" and the shown banner offers Reconnect.
    bool loseConnection()
    {
        session.signIn(test::jwtExpiringIn(3600));
        if (!banner || !QTest::qWaitForWindowExposed(&window))
            return false;
        if (!test::awaitTask(service.startSignalR()) || views.hubStatus.status() != QLatin1String("connected"))
            return false;
        hub.drop();
        return QTest::qWaitFor([&] { return views.hubStatus.status() == QLatin1String("disconnected"); }, 5000);
    }
};

} // namespace

class TestConnectionBanner : public QObject {
    Q_OBJECT
private slots:
    void reconnectReachingTheHubHidesTheBanner()
    {
        Rig rig;
        QVERIFY(rig.loseConnection());
        QVERIFY(rig.banner->isVisible());
        QCOMPARE(rig.button()->property("shownText").toString(), QStringLiteral("Reconnect"));

        rig.pressReconnect();
        QVERIFY(rig.control.reconnecting());
        QTRY_COMPARE(rig.views.hubStatus.status(), QStringLiteral("connected"));
        QVERIFY(!rig.banner->isVisible());
        QTRY_VERIFY(!rig.button()->property("busy").toBool());
        QCOMPARE(rig.hub.socketCount(), 2);
    }

    void reconnectWithoutATokenGivesTheButtonBack()
    {
        Rig rig;
        QVERIFY(rig.loseConnection());
        // The session ends while the connection is down: the restart finds no token and
        // stops the hub, which leaves the status where it was.
        rig.session.session.clearStoredSession();

        QSignalSpy busy(rig.button(), SIGNAL(busyChanged()));
        rig.pressReconnect();
        QTRY_VERIFY(!rig.control.reconnecting());
        QCOMPARE(rig.views.hubStatus.status(), QStringLiteral("disconnected"));
        QTRY_VERIFY(!rig.button()->property("busy").toBool());
        QCOMPARE(busy.count(), 2); // it was busy for the attempt, and is no longer
        QCOMPARE(rig.button()->property("shownText").toString(), QStringLiteral("Reconnect"));
        QVERIFY(rig.button()->isEnabled());
        QCOMPARE(rig.hub.socketCount(), 1); // nothing was attempted without a token

        // And it can be pressed again.
        rig.pressReconnect();
        QTRY_VERIFY(!rig.control.reconnecting());
        QVERIFY(!rig.button()->property("busy").toBool());
    }
};

QTEST_MAIN(TestConnectionBanner)
#include "test_connection_banner.moc"
