/*
 * Tests HubStatusStore: typing entries kept per scope (the channelId key) and per user, the
 * connection status and latency with their change signals, reset, and how the connection status
 * overrides a chosen presence. Signal spies check that only real changes are announced.
 */
#include "client/state/hub_status_store.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Builds one typing entry; username is the user id, and displayName falls back to the user id when
// no name is given.
QJsonObject entry(const QString &scope, const QString &user, const QString &name = {})
{
    return QJsonObject{{QStringLiteral("channelId"), scope},
                       {QStringLiteral("userId"), user},
                       {QStringLiteral("username"), user},
                       {QStringLiteral("displayName"), name.isEmpty() ? user : name}};
}

// Reads the array stored under scope in typing(); a scope with no entry gives an empty list.
QStringList typers(const HubStatusStore &store, const QString &scope)
{
    QStringList names;
    for (const QJsonValue &value : store.typing().value(scope).toArray())
        names << value.toObject().value(QStringLiteral("displayName")).toString();
    return names;
}

} // namespace

class TestHubStatusStore : public QObject {
    Q_OBJECT
private slots:
    void typingEntriesPerScopeAndUser()
    {
        HubStatusStore store;
        QSignalSpy changes(&store, &HubStatusStore::typingChanged);
        store.setTyping(QStringLiteral("c1"), entry(QStringLiteral("c1"), QStringLiteral("ada"), QStringLiteral("Ada")));
        store.setTyping(QStringLiteral("c1"), entry(QStringLiteral("c1"), QStringLiteral("bob")));
        store.setTyping(QStringLiteral("c2"), entry(QStringLiteral("c2"), QStringLiteral("ada")));
        // The same user again replaces the entry and moves it to the end.
        store.setTyping(QStringLiteral("c1"), entry(QStringLiteral("c1"), QStringLiteral("ada"), QStringLiteral("Ada L.")));
        QCOMPARE(typers(store, QStringLiteral("c1")), (QStringList{QStringLiteral("bob"), QStringLiteral("Ada L.")}));
        QCOMPARE(typers(store, QStringLiteral("c2")), QStringList{QStringLiteral("ada")});
        // All four setTyping calls announce a change, including the one that replaces an existing
        // entry.
        QCOMPARE(changes.size(), 4);

        // The first call names a user who is not typing in c1, the second a scope that has no
        // entries.
        store.clearTyping(QStringLiteral("c1"), QStringLiteral("nobody"));
        store.clearTyping(QStringLiteral("c9"), QStringLiteral("ada"));
        QCOMPARE(changes.size(), 4);  // nothing changed, nothing announced

        store.clearTyping(QStringLiteral("c1"), QStringLiteral("ada"));
        QCOMPARE(typers(store, QStringLiteral("c1")), QStringList{QStringLiteral("bob")});
        QCOMPARE(typers(store, QStringLiteral("c2")), QStringList{QStringLiteral("ada")});
        // Removing the last typer in a scope removes the scope key itself.
        store.clearTyping(QStringLiteral("c2"), QStringLiteral("ada"));
        QVERIFY(!store.typing().contains(QStringLiteral("c2")));
    }

    void statusLatencyAndReset()
    {
        HubStatusStore store;
        QCOMPARE(store.status(), QStringLiteral("disconnected"));
        // Latency starts unset, which latencyValue reports as an invalid QVariant.
        QVERIFY(!store.latencyValue().isValid());
        QSignalSpy statusChanges(&store, &HubStatusStore::statusChanged);
        QSignalSpy latencyChanges(&store, &HubStatusStore::latencyMsChanged);
        store.setStatus(QStringLiteral("connected"));
        // Setting the status it already has emits nothing, so statusChanged fires once.
        store.setStatus(QStringLiteral("connected"));
        store.setLatency(42);
        QCOMPARE(store.latencyValue(), QVariant(42));
        // A typing update must not be counted by the status or latency spies.
        store.setTyping(QStringLiteral("c1"), entry(QStringLiteral("c1"), QStringLiteral("ada")));
        QCOMPARE(statusChanges.size(), 1);
        QCOMPARE(latencyChanges.size(), 1);

        store.reset();
        QCOMPARE(store.status(), QStringLiteral("disconnected"));
        // After reset latencyMs is an empty optional again, not zero.
        QVERIFY(!store.latencyMs().has_value());
        QVERIFY(store.typing().isEmpty());
    }

    // While disconnected or in error the chosen presence is shown as offline; while connecting or
    // connected the chosen value, here "dnd", passes through unchanged.
    void effectivePresence_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("disconnected") << QStringLiteral("disconnected") << QStringLiteral("offline");
        QTest::newRow("error") << QStringLiteral("error") << QStringLiteral("offline");
        QTest::newRow("connecting") << QStringLiteral("connecting") << QStringLiteral("dnd");
        QTest::newRow("connected") << QStringLiteral("connected") << QStringLiteral("dnd");
    }
    void effectivePresence()
    {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        HubStatusStore store;
        store.setStatus(status);
        QCOMPARE(store.effectivePresence(QStringLiteral("dnd")), shown);
    }
};

QTEST_GUILESS_MAIN(TestHubStatusStore)
#include "test_hub_status_store.moc"
