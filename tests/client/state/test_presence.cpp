/*
 * Tests the presence display rules, the persisted presence preference, and applyPresence, which
 * stores a chosen value and, when signed in, publishes the effective one. PresenceFixture signs a
 * session in against a scripted service that answers every request with patchStatus. It wires the
 * PresenceTargets callbacks to its own fields, so a test sets signedIn or hubStatus beforehand and
 * afterwards reads the statuses shown and errors raised. patchedStatuses reads the status field of
 * each PATCH to /api/users/me, letting a test compare what was shown locally with what was sent.
 */
#include "client/api/rest_client.h"
#include "client/i18n/translate.h"
#include "client/state/apply_presence.h"
#include "client/state/presence.h"
#include "client/state/presence_preference_store.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using namespace mirvane::test;

namespace {

// The key the store writes under, used to seed or inspect MemoryKeyValueStorage directly.
const QString key = QString::fromLatin1(PresencePreferenceStore::storageKey);

// A signed-in session whose service answers PATCH /users/me with `patchStatus`.
struct PresenceFixture : SessionFixture {
    // Members start after the SessionFixture base and in declaration order, so session and apiBase
    // exist when client is built and preferences exists before store takes its address.
    RestClient client{session, apiBase};
    MemoryKeyValueStorage preferences;
    PresencePreferenceStore store{&preferences};
    bool signedIn = true;
    QString hubStatus = QStringLiteral("connected");
    QStringList ownStatuses;
    QStringList errors;
    // Reply status for every request; a test sets 500 to make the update fail.
    int patchStatus = 200;

    PresenceFixture()
    {
        signIn(makeJwt(4102444800, QStringLiteral("user")));
        // The handler reads patchStatus when each request arrives, so a change a test makes after
        // construction still applies.
        server.setHandler([this](const RecordedRequest &) {
            return std::optional(ScriptedResponse::json(patchStatus, QJsonObject{}));
        });
    }

    // The callbacks capture this, so they must not outlive the fixture.
    PresenceTargets targets()
    {
        PresenceTargets t;
        t.isSignedIn = [this] { return signedIn; };
        t.hubStatus = [this] { return hubStatus; };
        t.setOwnStatus = [this](const QString &status) { ownStatuses << status; };
        t.showError = [this](const QString &message) { errors << message; };
        return t;
    }

    // Waits for applyPresence to finish. A failed QVERIFY returns only from this helper, so the
    // calling test carries on to its own checks.
    void apply(const QString &value) { QVERIFY(awaitTask(applyPresence(store, client, targets(), value))); }

    // Only PATCH requests are counted, and their status fields are collected in request order.
    QStringList patchedStatuses() const
    {
        QStringList statuses;
        for (const auto &request : server.requestsTo(QStringLiteral("/api/users/me"))) {
            if (request.method == "PATCH")
                statuses << request.json().toObject().value(QStringLiteral("status")).toString();
        }
        return statuses;
    }
};

} // namespace

class TestPresence : public QObject {
    Q_OBJECT
private slots:
    // Each known value maps to its own label key, colour and tray value. Anything else, including
    // upper-case and empty strings, is labelled and coloured offline but passes online to the
    // tray.
    void displayRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("labelKey");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("tray");
        QTest::newRow("online") << "online" << "presence.online" << "#7bd3ff" << "online";
        QTest::newRow("idle") << "idle" << "presence.idle" << "#f6c760" << "idle";
        QTest::newRow("dnd") << "dnd" << "presence.dnd" << "#ff8f8f" << "dnd";
        QTest::newRow("offline") << "offline" << "presence.offline" << "#8e97ab" << "offline";
        // Unknown values are shown offline but tick online in the tray.
        QTest::newRow("busy") << "busy" << "presence.offline" << "#8e97ab" << "online";
        QTest::newRow("upper case") << "ONLINE" << "presence.offline" << "#8e97ab" << "online";
        QTest::newRow("empty") << "" << "presence.offline" << "#8e97ab" << "online";
    }
    void displayRule()
    {
        QFETCH(QString, value);
        QFETCH(QString, labelKey);
        QFETCH(QString, colour);
        QFETCH(QString, tray);
        QCOMPARE(presence::labelKey(value), labelKey);
        QCOMPARE(presence::colour(value), colour);
        QCOMPARE(presence::trayValue(value), tray);
    }

    // With dnd preferred, dnd is kept while the hub is connected or connecting, and becomes
    // offline when it is disconnected or in error.
    void effectivePresence_data()
    {
        QTest::addColumn<QString>("hubStatus");
        QTest::addColumn<QString>("expected");
        QTest::newRow("connected") << "connected" << "dnd";
        QTest::newRow("connecting") << "connecting" << "dnd";
        QTest::newRow("disconnected") << "disconnected" << "offline";
        QTest::newRow("error") << "error" << "offline";
    }
    void effectivePresence()
    {
        QFETCH(QString, hubStatus);
        QFETCH(QString, expected);
        QCOMPARE(presence::effective(QStringLiteral("dnd"), hubStatus), expected);
    }

    // Only known presence values are read back; an unknown stored value such as away, or no stored
    // value, gives online.
    void storedPreferenceIsRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("idle") << "idle" << "idle";
        QTest::newRow("dnd") << "dnd" << "dnd";
        QTest::newRow("away") << "away" << "online";
        QTest::newRow("nothing stored") << QString() << "online";
    }
    void storedPreferenceIsRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        MemoryKeyValueStorage storage;
        // A null row means nothing is written, which is different from storing an empty string.
        if (!stored.isNull())
            storage.set(key, stored);
        PresencePreferenceStore store(&storage);
        QCOMPARE(store.preference(), expected);
    }

    // setPreference writes the key at once, and a fresh store over the same storage reads it back.
    // An unknown value changes neither store nor storage, and reset removes the key and returns to
    // online. That makes two signals in all: one for idle and one for reset, none for the ignored
    // busy.
    void preferenceIsPersistedAndResetForgetsIt()
    {
        MemoryKeyValueStorage storage;
        PresencePreferenceStore store(&storage);
        QSignalSpy changed(&store, &PresencePreferenceStore::preferenceChanged);
        store.setPreference(QStringLiteral("idle"));
        QCOMPARE(storage.get(key), std::optional<QString>(QStringLiteral("idle")));
        QCOMPARE(PresencePreferenceStore(&storage).preference(), QStringLiteral("idle"));
        store.setPreference(QStringLiteral("busy")); // not a presence value: ignored
        QCOMPARE(store.preference(), QStringLiteral("idle"));
        store.reset();
        QCOMPARE(store.preference(), QStringLiteral("online"));
        QVERIFY(!storage.get(key));
        QCOMPARE(changed.count(), 2);
    }

    // The preference is stored as chosen, but what is shown and sent is the effective value, so a
    // hub that is not connected publishes offline.
    void applyPublishesToTheService_data()
    {
        QTest::addColumn<QString>("hubStatus");
        QTest::addColumn<QString>("published");
        QTest::newRow("hub connected") << "connected" << "dnd";
        QTest::newRow("hub disconnected") << "disconnected" << "offline";
        QTest::newRow("hub failed") << "error" << "offline";
    }
    void applyPublishesToTheService()
    {
        QFETCH(QString, hubStatus);
        QFETCH(QString, published);
        PresenceFixture f;
        f.hubStatus = hubStatus;
        f.apply(QStringLiteral("dnd"));
        QCOMPARE(f.store.preference(), QStringLiteral("dnd"));
        QCOMPARE(f.preferences.get(key), std::optional<QString>(QStringLiteral("dnd")));
        QCOMPARE(f.ownStatuses, QStringList{published});
        QCOMPARE(f.patchedStatuses(), QStringList{published});
        QVERIFY(f.errors.isEmpty());
    }

    // While signed out the preference is stored, but nothing is shown and no request reaches the
    // service.
    void applyWhileSignedOutOnlyStoresThePreference()
    {
        PresenceFixture f;
        f.signedIn = false;
        f.apply(QStringLiteral("idle"));
        QCOMPARE(f.store.preference(), QStringLiteral("idle"));
        QVERIFY(f.ownStatuses.isEmpty());
        QVERIFY(f.server.requests().isEmpty());
    }

    // A 500 reply keeps the stored preference and reports the translated updateFailed message
    // through showError.
    void refusedUpdateShowsAnErrorAndKeepsThePreference()
    {
        PresenceFixture f;
        f.patchStatus = 500;
        f.apply(QStringLiteral("idle"));
        QCOMPARE(f.store.preference(), QStringLiteral("idle"));
        QCOMPARE(f.errors, QStringList{i18n::translate(QStringLiteral("presence.error.updateFailed"))});
    }

    // An unknown value is neither stored nor sent, so the preference stays at its default, online.
    void unknownValueIsNotApplied()
    {
        PresenceFixture f;
        f.apply(QStringLiteral("busy"));
        QCOMPARE(f.store.preference(), QStringLiteral("online"));
        QVERIFY(f.server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPresence)
#include "test_presence.moc"
