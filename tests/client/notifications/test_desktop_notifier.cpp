/*
 * Tests two parts of desktop notifications: the pure text helpers in notificationText (title,
 * body, and the 180-character one-line cut), and DesktopNotifier driven by an in-memory host. Each
 * Fixture grants permission and bootstraps the notifier before the test, so exactly one action
 * type is registered. offer then decides whether to show from the page focus the notifier was
 * given, the host window queries and the permission. A host activation raises the window and then
 * passes a NotificationTarget to whichever handler is registered. Most tests call hideToTray
 * first, because a focused, visible window suppresses every offer.
 */
#include "client/notifications/desktop_notifier.h"
#include "client/notifications/notification_text.h"
#include "support/await_task.h"
#include "support/in_memory_host_services.h"

#include <QTest>

// Lets the optional types serve as data columns in permission_data.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace mirvane;
using namespace mirvane::test;

namespace {

using testing::InMemoryHostServices;

// A channel-tag notification carrying full routing ids, with friendshipId null.
QJsonObject mention(const QString &body = QStringLiteral("hello"))
{
    return QJsonObject{{"id", "n1"},          {"type", "channelTag"},  {"serverId", "s1"},
                       {"serverName", "Lab"}, {"channelId", "c1"},     {"channelName", "general"},
                       {"messageId", "m1"},   {"actorDisplayName", "Ada"}, {"body", body},
                       {"friendshipId", QJsonValue::Null}};
}

// The in-memory host records shown notifications, registered action types and window actions, and
// can be set to fail chosen queries or actions.
struct Fixture {
    InMemoryHostServices host;
    DesktopNotifier notifier{&host};
    QList<NotificationTarget> opened;

    Fixture()
    {
        host.permissionGranted = true;
        QVERIFY(awaitTask(notifier.bootstrap()));
    }
    // A missing result counts as not shown.
    bool offer(const QJsonObject &item) { return awaitTask(notifier.offer(item)).value_or(false); }
    // Returns the function that unregisters this handler.
    std::function<void()> handleActivations()
    {
        return notifier.setActivationHandler([this](const NotificationTarget &target) { opened << target; });
    }
    // The window as the user leaves it when closing it to the tray.
    void hideToTray() { host.window[WindowQuery::Visible] = false; host.emitFocusChanged(false); }
    // qWait(0) lets queued work run, so the activation has been handled before the test checks
    // anything.
    void activate(const QJsonObject &extra)
    {
        host.emitNotificationAction(QJsonObject{{"title", "t"}, {"extra", extra}});
        QTest::qWait(0);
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
    // Actor and place are trimmed and joined with " · ". A conversation name beats the server, but
    // a blank one falls back to the server. The fixed app title fills in when no place is given.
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

    // A channel prefix with # beats the conversation name, and a null body falls back to the
    // title. An empty or blank body gives the fixed fallback text, and runs of white space
    // collapse to one space.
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

    // The limit is 180 characters: 181 becomes 179 plus the ellipsis. In the line-break row, the
    // newlines turn into spaces and the trailing one is trimmed, so the text keeps 59 + 1 + 59 + 1
    // + 59 = 179 characters. A cut that ends on a space drops it, leaving 178 characters. Each
    // emoji counts as one character.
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

    // Any one of these signals means the user is elsewhere: the page unfocused, or the window
    // unfocused, hidden or minimised. In the last row, all three window queries fail, so the
    // recorded false values are never read.
    void notifiesOnlyWhenTheUserIsElsewhere_data()
    {
        QTest::addColumn<bool>("pageFocused");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("queriesFail");
        QTest::addColumn<bool>("notify");
        QTest::newRow("focused and visible") << true << true << true << false << false << false;
        QTest::newRow("hidden to the tray") << true << true << false << false << false << true;
        QTest::newRow("minimised") << true << true << true << true << false << true;
        QTest::newRow("in the background") << true << false << true << false << false << true;
        QTest::newRow("page without focus") << false << true << true << false << false << true;
        // Unknown counts as active.
        QTest::newRow("host queries failed") << true << false << false << true << true << false;
    }
    void notifiesOnlyWhenTheUserIsElsewhere()
    {
        QFETCH(bool, pageFocused);
        QFETCH(bool, focused);
        QFETCH(bool, visible);
        QFETCH(bool, minimized);
        QFETCH(bool, queriesFail);
        QFETCH(bool, notify);
        Fixture f;
        f.notifier.setPageFocused(pageFocused);
        f.host.window[WindowQuery::Focused] = focused;
        f.host.window[WindowQuery::Visible] = visible;
        f.host.window[WindowQuery::Minimized] = minimized;
        if (queriesFail)
            f.host.failingQueries = {WindowQuery::Focused, WindowQuery::Visible, WindowQuery::Minimized};
        QCOMPARE(f.offer(mention()), notify);
        QCOMPARE(f.host.shown.size(), notify ? 1 : 0);
    }

    void shownNotificationCarriesTextExtraAndActions()
    {
        Fixture f;
        // Bootstrap in the Fixture registers one action type holding one foreground action.
        QCOMPARE(f.host.actionTypes.value_or(QList<NotificationActionType>()).size(), 1);
        const NotificationActionType type = f.host.actionTypes->first();
        QCOMPARE(type.id, QString("mirvane-notification-actions"));
        QCOMPARE(type.actions.size(), 1);
        QCOMPARE(type.actions.first().id, QString("open-notification"));
        QCOMPARE(type.actions.first().title, QString("Aç"));
        QVERIFY(type.actions.first().foreground);

        // Hiding the window to the tray is enough for the offer to be shown, with the body
        // prefixed and its white space collapsed.
        f.hideToTray();
        QVERIFY(f.offer(mention(" see\nthis ")));
        const DesktopNotification shown = f.host.shown.value(0);
        QCOMPARE(shown.title, QString("Ada · Lab"));
        QCOMPARE(shown.body, QString("#general: see this"));
        QCOMPARE(shown.actionTypeId, std::optional<QString>("mirvane-notification-actions"));
        QVERIFY(shown.autoCancel);
        // Members the item lacks or holds as non-text travel as null.
        const QJsonObject extra{{"kind", "notification"},      {"notificationId", "n1"},
                                {"friendshipId", QJsonValue::Null}, {"serverId", "s1"},
                                {"channelId", "c1"},            {"messageId", "m1"},
                                {"conversationId", QJsonValue::Null}, {"conversationMessageId", QJsonValue::Null}};
        QCOMPARE(shown.extra, extra);
    }

    void permission_data()
    {
        QTest::addColumn<std::optional<bool>>("granted");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("granted") << std::optional(true) << std::optional<QString>("denied") << true;
        // The answer is used only when permission is not already granted: true shows even with a
        // "denied" answer. When both queries fail, nothing is shown.
        QTest::newRow("granted when asked") << std::optional(false) << std::optional<QString>("granted") << true;
        QTest::newRow("denied") << std::optional(false) << std::optional<QString>("denied") << false;
        QTest::newRow("queries fail") << std::optional<bool>() << std::optional<QString>() << false;
    }
    void permission()
    {
        QFETCH(std::optional<bool>, granted);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, shown);
        Fixture f;
        f.hideToTray();
        // Changed after bootstrap, so the permission is checked at offer time.
        f.host.permissionGranted = granted;
        f.host.permissionAnswer = answer;
        QCOMPARE(f.offer(mention()), shown);
        QCOMPARE(f.host.shown.size(), shown ? 1 : 0);
    }

    void withoutHostNothingIsShown()
    {
        DesktopNotifier notifier(nullptr);
        QVERIFY(awaitTask(notifier.bootstrap()));
        // Without a host, shouldNotify can still say yes while the page is hidden, but offer
        // reports that nothing was shown.
        notifier.setPageVisible(false);
        QVERIFY(awaitTask(notifier.shouldNotify()).value_or(false));
        QVERIFY(!awaitTask(notifier.offer(mention())).value_or(true));
    }

    void activationRaisesTheWindowAndOpensTheTarget()
    {
        Fixture f;
        f.hideToTray();
        f.host.window[WindowQuery::Minimized] = true;
        f.handleActivations();
        QVERIFY(f.offer(mention()));
        f.host.actions.clear();
        f.activate(f.host.shown.value(0).extra);
        // Because the window was minimised, Unminimize comes first, then Show, SetFocus and
        // RequestUserAttention. Afterwards the focus state records the host window as visible.
        QCOMPARE(f.host.actions, (QList<WindowAction>{WindowAction::Unminimize, WindowAction::Show, WindowAction::SetFocus,
                                                      WindowAction::RequestUserAttention}));
        QCOMPARE(f.opened.size(), 1);
        NotificationTarget expected;
        expected.notificationId = "n1";
        expected.serverId = "s1";
        expected.channelId = "c1";
        expected.messageId = "m1";
        QCOMPARE(f.opened.value(0), expected);
        QCOMPARE(f.notifier.focusState().hostVisible, std::optional<bool>(true));
    }

    void failedWindowOperationsStillOpenTheTarget()
    {
        Fixture f;
        f.handleActivations();
        f.host.failingQueries = {WindowQuery::Minimized};
        f.host.failingActions = {WindowAction::Show, WindowAction::SetFocus, WindowAction::RequestUserAttention};
        // A failed minimised query counts as not minimised, and failing window actions do not stop
        // the handler from opening the target.
        f.activate(QJsonObject{{"kind", "notification"}, {"notificationId", "n1"}});
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(!f.host.actions.contains(WindowAction::Unminimize)); // a failed query counts as not minimised
    }

    // Activations are ignored when no handler is registered, when the id is missing or not text,
    // or when the kind is not "notification". In each case the window is not raised either.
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
        if (handler)
            f.handleActivations();
        f.host.actions.clear();
        f.activate(extra);
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.host.actions.isEmpty()); // not even raised
    }

    // The handler slot holds one handler, so registering the second replaces the first. The
    // first's stale unregister function leaves the second in place; only its own unregister
    // removes it.
    void unregisteringOnlyRemovesItsOwnHandler()
    {
        Fixture f;
        const auto first = f.handleActivations();
        QList<NotificationTarget> second;
        const auto unregisterSecond =
            f.notifier.setActivationHandler([&](const NotificationTarget &target) { second << target; });
        first(); // stale: the slot holds the second handler
        const QJsonObject extra{{"kind", "notification"}, {"notificationId", "n1"}, {"serverId", 3}};
        f.activate(extra);
        QCOMPARE(second.size(), 1);
        QVERIFY(!second.value(0).serverId); // non-text members read as null
        QVERIFY(f.opened.isEmpty());
        unregisterSecond();
        f.activate(extra);
        QCOMPARE(second.size(), 1);
    }

    // A host focus event updates focusState. A second bootstrap registers no additional action
    // type.
    void hostFocusEventsAreFollowed()
    {
        Fixture f;
        f.host.emitFocusChanged(false);
        QCOMPARE(f.notifier.focusState().hostFocused, std::optional<bool>(false));
        QVERIFY(awaitTask(f.notifier.bootstrap())); // a second bootstrap registers nothing more
        QCOMPARE(f.host.actionTypes->size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
