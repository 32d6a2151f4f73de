// The control centre's profile tab in a real client (mira, signed in by a handoff link)
// against build/mirvane-devservice: the display name and the direct-message policy reach
// the service, an avatar file uploads twice in a row and is removed, and a user blocked
// elsewhere shows up among the blocked users and is unblocked from here.
#include "client/api/json_read.h"
#include "client/client_layer.h"
#include "client/client_services.h"
#include "client/i18n/language.h"
#include "client/realtime/live_service.h"
#include "client/session/key_value_storage.h"
#include "client/settings/profile_settings.h"
#include "client/state/auth_store.h"
#include "client/state/toast_store.h"
#include "support/await_task.h"
#include "support/devservice_process.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

// One live service and one client run for the whole class. The test functions share that state in
// order, and the two REST actors read and change the service directly, outside the client.
class TestSettingsLive : public QObject {
    Q_OBJECT

    test::LiveService m_live{{"--print-handoff", "mira"}};
    // m_mira fetches the service's own copy of mira's user, to compare with what the client holds.
    test::RestActor m_mira{m_live.baseUrl()};
    test::RestActor m_selin{m_live.baseUrl()};
    MemoryKeyValueStorage m_persistent;
    MemoryKeyValueStorage m_perRun;
    std::unique_ptr<ClientLayer> m_layer;
    QStringList m_stages;

    ProfileSettings &profile() { return m_layer->services().profileSettings(); }
    // Returns an empty object when the client has no signed-in user, so a field read on it comes
    // back empty.
    QJsonObject user() { return m_layer->services().auth().user().value_or(QJsonObject()); }
    QJsonObject serviceUser() { return m_mira.call("GET", QStringLiteral("/users/me")).object(); }

private slots:
    void initTestCase()
    {
        i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        QVERIFY(!m_mira.login("mira").isEmpty());
        QVERIFY(!m_selin.login("selin").isEmpty());
        // Both addresses must be set before the client layer is built, so that it talks to the
        // live service.
        qputenv("MIRVANE_SERVICE_URL", m_live.baseUrl().toUtf8());
        qputenv("MIRVANE_WEBSITE_URL", m_live.baseUrl().toUtf8());
        // Waits up to 10 s for the one printed handoff line, which becomes the client's start
        // link.
        QTRY_COMPARE_WITH_TIMEOUT(m_live.outputLines().size(), 1, 10000);
        ClientLayerSetup setup;
        setup.persistentStorage = &m_persistent;
        setup.runStorage = &m_perRun;
        setup.startLinks = {m_live.outputLines().first()};
        m_layer = std::make_unique<ClientLayer>(std::move(setup));
        // Stages are recorded as they are reached. If "workspace-ready" never comes within 20 s,
        // the failure message lists the stages that were reached.
        connect(m_layer.get(), &ClientLayer::stageReached, this, [this](const QString &stage) { m_stages << stage; });
        QTRY_VERIFY2_WITH_TIMEOUT(m_stages.contains("workspace-ready"), qPrintable(m_stages.join(' ')), 20000);
    }

    void nameAndDirectMessages()
    {
        profile().setDisplayName(QStringLiteral("  Mira Live  "));
        QCOMPARE(test::awaitTask(profile().saveDisplayName(), 10000), std::optional<bool>(true));
        // The surrounding spaces are gone in both the client's copy and the service's copy.
        QCOMPARE(json::text(user(), u"displayName"), QStringLiteral("Mira Live"));
        QCOMPARE(json::text(serviceUser(), u"displayName"), QStringLiteral("Mira Live"));

        // The toggle is checked relative to whatever the service started with; `before` is also
        // the fallback if the field is missing.
        const bool before = profile().allowDirectMessages();
        QCOMPARE(test::awaitTask(profile().switchDirectMessages(), 10000), std::optional<bool>(true));
        QCOMPARE(profile().allowDirectMessages(), !before);
        QCOMPARE(json::boolean(serviceUser(), u"allowDirectMessagesFromNonFriends", before), !before);
    }

    void avatarTwiceThenRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("avatar.png"));
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(75, 142, 255));
        QVERIFY(image.save(path));
        // Both uploads of the same file must succeed, and each time the service's avatarUrl must
        // equal the client's.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(test::awaitTask(profile().uploadAvatarFile(path), 15000), std::optional<bool>(true));
            QVERIFY(!json::text(user(), u"avatarUrl").isEmpty());
            QCOMPARE(json::text(serviceUser(), u"avatarUrl"), json::text(user(), u"avatarUrl"));
        }
        QCOMPARE(test::awaitTask(profile().deleteAvatar(), 10000), std::optional<bool>(true));
        QVERIFY(json::text(user(), u"avatarUrl").isEmpty());
        QVERIFY(!profile().hasAvatar());
    }

    void blockedElsewhereThenUnblocked()
    {
        const QString selinId = m_selin.userId();
        // The block is made through REST as mira, not through the client, so the client's blocked
        // list has to pick it up on its own within 10 s.
        QCOMPARE(m_mira.call("POST", QStringLiteral("/friends/blocks"),
                             QJsonObject{{QStringLiteral("targetUserId"), selinId}}).status, 201);
        QTRY_COMPARE_WITH_TIMEOUT(profile().blocked()->count(), 1, 10000);
        QCOMPARE(test::awaitTask(profile().unblockUser(selinId), 10000), std::optional<bool>(true));
        QCOMPARE(profile().blocked()->count(), 0);
        const QVariantList toasts = m_layer->services().toasts().toasts();
        // Only the end of the last toast's text is checked.
        QVERIFY(toasts.last().toMap().value("message").toString().endsWith(QStringLiteral("was unblocked")));
    }
};

QTEST_MAIN(TestSettingsLive)
#include "test_settings_live.moc"
