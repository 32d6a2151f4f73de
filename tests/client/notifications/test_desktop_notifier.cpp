#include "client/notifications/desktop_notification_service.h"
#include "client/notifications/desktop_notifier.h"
#include "client/notifications/notification_text.h"
#include "support/await_task.h"
#include "support/fake_notification_window.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<bool>)

using namespace mirvane;
using namespace mirvane::test;

namespace {

// Records what the notifier asks of the host's notification service.
class FakeNotificationService final : public DesktopNotificationService {
public:
    bool granted = true;
    bool grantOnRequest = false;
    bool actionsSupported = true;
    int permissionRequests = 0;
    QList<DesktopNotificationRequest> shown;

    QCoro::Task<bool> isPermissionGranted() override { co_return granted; }
    QCoro::Task<bool> requestPermission() override
    {
        ++permissionRequests;
        granted = grantOnRequest;
        co_return granted;
    }
    QCoro::Task<bool> registerActionType(QString, QList<NotificationAction>) override { co_return actionsSupported; }
    QCoro::Task<bool> show(DesktopNotificationRequest request) override
    {
        shown << request;
        co_return true;
    }
    void activate(const QJsonObject &extra) { emit actionPerformed(QStringLiteral("open-notification"), extra); }
};

QJsonObject mention(const QString &body = QStringLiteral("hello"))
{
    return QJsonObject{{"id", "n1"},          {"type", "channelTag"},  {"serverId", "s1"},
                       {"serverName", "Lab"}, {"channelId", "c1"},     {"channelName", "general"},
                       {"messageId", "m1"},   {"actorDisplayName", "Ada"}, {"body", body},
                       {"friendshipId", QJsonValue::Null}};
}

struct Fixture {
    FakeNotificationWindow window;
    FakeNotificationService service;
    DesktopNotifier notifier{window, service};
    QList<NotificationTarget> opened;

    Fixture(bool actions = true)
    {
        service.actionsSupported = actions;
        QVERIFY(awaitTask(notifier.bootstrap()));
    }
    bool offer(const QJsonObject &item)
    {
        const auto shown = awaitTask(notifier.offer(item));
        return shown.value_or(false);
    }
    std::function<void()> handleActivations()
    {
        return notifier.setActivationHandler([this](const NotificationTarget &target) { opened << target; });
    }
};

QString repeated(const QString &unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT
private slots:
    void title_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("actor and server") << QJsonObject{{"actorDisplayName", " Ada "}, {"serverName", " Lab "}}
                                          << "Ada · Lab";
        QTest::newRow("conversation wins") << QJsonObject{{"actorDisplayName", "Ada"}, {"serverName", "Lab"},
                                                          {"conversationName", "Team"}}
                                           << "Ada · Team";
        QTest::newRow("blank conversation") << QJsonObject{{"conversationName", "  "}, {"serverName", "Lab"}} << "Lab";
        QTest::newRow("nothing") << QJsonObject{{"actorDisplayName", QJsonValue::Null}} << "Mirvane";
        QTest::newRow("actor only") << QJsonObject{{"actorDisplayName", "Ada"}} << "Ada · Mirvane";
    }
    void title()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, title);
        QCOMPARE(notificationText::title(item), title);
    }

    void body_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("body");
        QTest::newRow("channel prefix") << QJsonObject{{"channelName", "general"}, {"conversationName", "Team"},
                                                       {"body", "hi"}}
                                        << "#general: hi";
        QTest::newRow("conversation prefix") << QJsonObject{{"conversationName", "Team"}, {"body", "hi"}}
                                             << "Team: hi";
        QTest::newRow("title when no body") << QJsonObject{{"title", "Friend request"}, {"body", QJsonValue::Null}}
                                            << "Friend request";
        QTest::newRow("fallback") << QJsonObject{} << "Yeni bildirim";
        QTest::newRow("blank body") << QJsonObject{{"body", " \n\t "}} << "Yeni bildirim";
        QTest::newRow("white space runs") << QJsonObject{{"body", "  a \n\n b\t\tc  "}} << "a b c";
    }
    void body()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, body);
        QCOMPARE(notificationText::body(item), body);
    }

    void bodyLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString ellipsis = QStringLiteral("…");
        QTest::newRow("180 stays") << repeated("a", 180) << repeated("a", 180);
        QTest::newRow("181 is cut") << repeated("a", 181) << repeated("a", 179) + ellipsis;
        // 300 characters over several lines: one line of 179 characters plus the ellipsis.
        QTest::newRow("300 with line breaks") << repeated(repeated("b", 59) + "\n", 5)
                                              << (repeated(repeated("b", 59) + " ", 3).left(179) + ellipsis);
        QTest::newRow("cut before a space drops it") << repeated("c", 178) + "  d" + repeated("e", 50)
                                                     << repeated("c", 178) + ellipsis;
        // Emoji take two UTF-16 units; the cut never splits one.
        QTest::newRow("emoji") << repeated(QStringLiteral("😀"), 200) << repeated(QStringLiteral("😀"), 179) + ellipsis;
    }
    void bodyLength()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(notificationText::oneLineBody(text), expected);
    }

    void notifiesOnlyWhenTheUserIsElsewhere_data()
    {
        QTest::addColumn<bool>("pageFocused");
        QTest::addColumn<std::optional<bool>>("focused");
        QTest::addColumn<std::optional<bool>>("visible");
        QTest::addColumn<std::optional<bool>>("minimized");
        QTest::addColumn<bool>("notify");
        const std::optional<bool> unknown;
        QTest::newRow("focused and visible") << true << std::optional(true) << std::optional(true)
                                             << std::optional(false) << false;
        QTest::newRow("hidden to the tray") << true << std::optional(true) << std::optional(false)
                                            << std::optional(false) << true;
        QTest::newRow("minimised") << true << std::optional(true) << std::optional(true) << std::optional(true) << true;
        QTest::newRow("in the background") << true << std::optional(false) << std::optional(true)
                                           << std::optional(false) << true;
        QTest::newRow("page without focus") << false << std::optional(true) << std::optional(true)
                                            << std::optional(false) << true;
        QTest::newRow("host queries failed") << true << unknown << unknown << unknown << false;
    }
    void notifiesOnlyWhenTheUserIsElsewhere()
    {
        QFETCH(bool, pageFocused);
        QFETCH(std::optional<bool>, focused);
        QFETCH(std::optional<bool>, visible);
        QFETCH(std::optional<bool>, minimized);
        QFETCH(bool, notify);
        Fixture f;
        f.window.focusedPage = pageFocused;
        emit f.window.pageFocusChanged(pageFocused);
        f.window.focused = focused;
        f.window.visible = visible;
        f.window.minimized = minimized;
        QCOMPARE(f.notifier.shouldNotify(), notify);
        QCOMPARE(f.offer(mention()), notify);
        QCOMPARE(f.service.shown.size(), notify ? 1 : 0);
    }

    void shownNotificationCarriesTextExtraAndActions()
    {
        Fixture f;
        f.window.hideToTray();
        QVERIFY(f.offer(mention(" see\nthis ")));
        const DesktopNotificationRequest shown = f.service.shown.value(0);
        QCOMPARE(shown.title, QString("Ada · Lab"));
        QCOMPARE(shown.body, QString("#general: see this"));
        QCOMPARE(shown.actionTypeId, DesktopNotifier::actionTypeId);
        QVERIFY(shown.autoCancel);
        // Members the item lacks or holds as non-text travel as null.
        const QJsonObject extra{{"kind", "notification"},      {"notificationId", "n1"},
                                {"friendshipId", QJsonValue::Null}, {"serverId", "s1"},
                                {"channelId", "c1"},            {"messageId", "m1"},
                                {"conversationId", QJsonValue::Null}, {"conversationMessageId", QJsonValue::Null}};
        QCOMPARE(shown.extra, extra);
    }

    void withoutActionSupportNoActionTypeIsAttached()
    {
        Fixture f(false);
        f.window.hideToTray();
        QVERIFY(!f.notifier.actionsAvailable());
        QVERIFY(f.offer(mention()));
        QVERIFY(f.service.shown.value(0).actionTypeId.isEmpty());
    }

    void permission_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("grantOnRequest");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("requests");
        QTest::newRow("granted") << true << false << true << 0;
        QTest::newRow("granted when asked") << false << true << true << 1;
        QTest::newRow("denied") << false << false << false << 1;
    }
    void permission()
    {
        QFETCH(bool, granted);
        QFETCH(bool, grantOnRequest);
        QFETCH(bool, shown);
        QFETCH(int, requests);
        Fixture f;
        f.window.hideToTray();
        f.service.granted = granted;
        f.service.grantOnRequest = grantOnRequest;
        QCOMPARE(f.offer(mention()), shown);
        QCOMPARE(f.service.shown.size(), shown ? 1 : 0);
        QCOMPARE(f.service.permissionRequests, requests);
    }

    void activationRaisesTheWindowAndOpensTheTarget()
    {
        Fixture f;
        f.window.hideToTray();
        f.window.minimized = true;
        f.handleActivations();
        QVERIFY(f.offer(mention()));
        f.service.activate(f.service.shown.value(0).extra);
        QCOMPARE(f.window.operations, (QStringList{"unminimize", "show", "setFocus", "requestUserAttention"}));
        QCOMPARE(f.opened.size(), 1);
        NotificationTarget expected;
        expected.notificationId = "n1";
        expected.serverId = "s1";
        expected.channelId = "c1";
        expected.messageId = "m1";
        QCOMPARE(f.opened.value(0), expected);
    }

    void activationsThatAreNotOursDoNothing_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("handler");
        QTest::newRow("no handler (signed out)") << QJsonObject{{"kind", "notification"}, {"notificationId", "n1"}}
                                                 << false;
        QTest::newRow("no notification id") << QJsonObject{{"kind", "notification"}, {"serverId", "s1"}} << true;
        QTest::newRow("id not text") << QJsonObject{{"kind", "notification"}, {"notificationId", 5}} << true;
        QTest::newRow("other kind") << QJsonObject{{"kind", "update"}, {"notificationId", "n1"}} << true;
    }
    void activationsThatAreNotOursDoNothing()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, handler);
        Fixture f;
        f.window.minimized = true;
        if (handler)
            f.handleActivations();
        f.service.activate(extra);
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.window.operations.isEmpty()); // not even raised
    }

    void unregisteringOnlyRemovesItsOwnHandler()
    {
        Fixture f;
        const auto first = f.handleActivations();
        QList<NotificationTarget> second;
        const auto unregisterSecond =
            f.notifier.setActivationHandler([&](const NotificationTarget &target) { second << target; });
        first(); // stale: the slot holds the second handler
        const QJsonObject extra{{"kind", "notification"}, {"notificationId", "n1"}, {"serverId", 3}};
        f.service.activate(extra);
        QCOMPARE(second.size(), 1);
        QVERIFY(!second.value(0).serverId); // non-text members read as null
        QVERIFY(f.opened.isEmpty());
        unregisterSecond();
        f.service.activate(extra);
        QCOMPARE(second.size(), 1);
    }

    void focusEventsUpdateTheState()
    {
        Fixture f;
        emit f.window.windowFocusChanged(false);
        QCOMPARE(f.notifier.focusState().hostFocused, std::optional<bool>(false));
        emit f.window.pageVisibilityChanged(false);
        QVERIFY(!f.notifier.focusState().pageVisible);
        QVERIFY(awaitTask(f.notifier.bootstrap())); // a second bootstrap changes nothing
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
