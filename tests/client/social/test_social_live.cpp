// The social home in two real clients (mira and selin, signed in by handoff links) against
// build/mirvane-devservice with the demo data: selin's pending request accepted from the
// friends panel opens the direct message, whose first message creates the conversation;
// messages and typing travel both ways through the hub; a group made of three friends is
// renamed and extended; a server invite sent as a direct message becomes a card that selin
// joins (and then opens, being a member); a private note written in the profile dialog is
// there when the dialog opens again.
#include "client/api/json_read.h"
#include "client/app/workspace_page.h"
#include "client/client_layer.h"
#include "client/client_services.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/social/conversation_centre.h"
#include "client/social/friends_panel.h"
#include "client/social/invite_cards.h"
#include "client/social/user_profile.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "client/realtime/live_service.h"
#include "support/devservice_process.h"

#include <QTest>

using namespace mirvane;

namespace {

struct Client {
    MemoryKeyValueStorage persistent;
    MemoryKeyValueStorage perRun;
    std::unique_ptr<ClientLayer> layer;
    QStringList stages;

    explicit Client(const QString &link)
    {
        ClientLayerSetup setup;
        setup.persistentStorage = &persistent;
        setup.runStorage = &perRun;
        setup.startLinks = {link};
        layer = std::make_unique<ClientLayer>(std::move(setup));
        QObject::connect(layer.get(), &ClientLayer::stageReached, [this](const QString &stage) { stages << stage; });
    }

    ClientServices &services() const { return layer->services(); }
    ConversationCentre &centre() const { return services().conversationCentre(); }
    SocialNavigationStore &navigation() const { return services().navigation(); }
    ConversationStore &conversations() const { return services().conversations(); }
    QStringList contents(const QString &conversationId) const
    {
        QStringList out;
        for (const QJsonObject &message : conversations().messagesOf(conversationId))
            out << json::text(message, u"content");
        return out;
    }
    QString lastToast() const
    {
        const QVariantList toasts = services().toasts().toasts();
        return toasts.isEmpty() ? QString() : toasts.last().toMap().value("message").toString();
    }
};

QString idOfName(const QJsonArray &records, const QString &name)
{
    for (const QJsonValue &record : records)
        if (record["name"].toString() == name)
            return record["id"].toString();
    return {};
}

} // namespace

class TestSocialLive : public QObject {
    Q_OBJECT

    test::LiveService m_live{{"--print-handoff", "mira", "--print-handoff", "selin"}};
    test::RestActor m_miraRest{m_live.baseUrl()};
    test::RestActor m_selinRest{m_live.baseUrl()};
    std::unique_ptr<Client> m_mira, m_selin;
    QString m_directId;

private slots:
    void initTestCase()
    {
        i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        QVERIFY(!m_miraRest.login("mira").isEmpty());
        QVERIFY(!m_selinRest.login("selin").isEmpty());
        qputenv("MIRVANE_SERVICE_URL", m_live.baseUrl().toUtf8());
        qputenv("MIRVANE_WEBSITE_URL", m_live.baseUrl().toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(m_live.outputLines().size(), 2, 10000);
        const QStringList links = m_live.outputLines();
        m_mira = std::make_unique<Client>(links.at(0));
        m_selin = std::make_unique<Client>(links.at(1));
        for (Client *client : {m_mira.get(), m_selin.get()})
            QTRY_VERIFY2_WITH_TIMEOUT(client->stages.contains("workspace-ready"), qPrintable(client->stages.join(' ')),
                                      20000);
    }

    // Accepting selin's request opens a pending direct message; the first message creates
    // the conversation on both sides, and the answer with typing comes back.
    void acceptedRequestOpensTheDirectMessage()
    {
        Client &mira = *m_mira;
        Client &selin = *m_selin;
        FriendsPanel &panel = mira.services().friendsPanel();
        QTRY_COMPARE_WITH_TIMEOUT(panel.incoming()->count(), 1, 10000);
        const QJsonObject request = panel.incoming()->records().first();
        const QString selinId = json::text(request, u"userId");
        QCOMPARE(selinId, m_selinRest.userId());
        panel.accept(json::text(request, u"friendshipId"), selinId);
        QTRY_VERIFY_WITH_TIMEOUT(mira.navigation().selectedDirectContact().has_value(), 10000);
        QCOMPARE(json::text(*mira.navigation().selectedDirectContact(), u"userId"), selinId);
        QCOMPARE(mira.centre().mode(), QStringLiteral("pending"));
        QTRY_VERIFY_WITH_TIMEOUT(mira.services().friends().friendOf(selinId).has_value(), 10000);

        mira.centre().send(QStringLiteral("Welcome aboard, Selin!"));
        QTRY_VERIFY_WITH_TIMEOUT(!mira.centre().conversationId().isEmpty() && !mira.centre().sending(), 10000);
        m_directId = mira.centre().conversationId();
        QCOMPARE(mira.centre().mode(), QStringLiteral("conversation"));
        QCOMPARE(mira.contents(m_directId), QStringList{"Welcome aboard, Selin!"});

        // Selin's inbox learns of it through the hub; she opens it and answers.
        QTRY_VERIFY_WITH_TIMEOUT(selin.conversations().summaries().contains(m_directId), 10000);
        selin.navigation().setSelectedConversationId(m_directId);
        QTRY_COMPARE_WITH_TIMEOUT(selin.contents(m_directId), QStringList{"Welcome aboard, Selin!"}, 10000);
        QTest::qWait(300); // both clients are in the conversation's hub group
        selin.centre().textEdited(QStringLiteral("Th"));
        QTRY_VERIFY_WITH_TIMEOUT(mira.services().hubStatus().typing().contains(m_directId), 10000);
        selin.centre().send(QStringLiteral("Thanks, Mira!"));
        QTRY_COMPARE_WITH_TIMEOUT(mira.contents(m_directId), (QStringList{"Welcome aboard, Selin!", "Thanks, Mira!"}), 10000);
        QCOMPARE(selin.contents(m_directId), (QStringList{"Welcome aboard, Selin!", "Thanks, Mira!"}));
    }

    // A group of three friends, renamed, then one more person added.
    void groupIsCreatedRenamedAndExtended()
    {
        Client &mira = *m_mira;
        QStringList friendIds;
        for (const QJsonObject &friendRecord : mira.services().friends().friends())
            friendIds << json::text(friendRecord, u"userId");
        QCOMPARE(friendIds.size(), 3); // deniz, arda and now selin
        const QString selinId = m_selinRest.userId();
        QStringList firstTwo = friendIds;
        firstTwo.removeAll(selinId);
        mira.services().workspacePage().createGroup(firstTwo, QString());
        QTRY_VERIFY_WITH_TIMEOUT(mira.centre().isGroup(), 10000);
        const QString groupId = mira.centre().conversationId();
        QVERIFY(mira.centre().canRename());
        QVERIFY(mira.centre().canAddPeople());

        mira.centre().rename(QStringLiteral("  Launch crew "));
        QTRY_COMPARE_WITH_TIMEOUT(mira.centre().title(), QStringLiteral("Launch crew"), 10000);
        mira.centre().addPeople({selinId}, QString());
        QTRY_COMPARE_WITH_TIMEOUT(json::objects(mira.centre().summary(), u"members").size(), 4, 10000);
        QCOMPARE(mira.centre().conversationId(), groupId);
        QCOMPARE(mira.centre().title(), QStringLiteral("Launch crew"));
        QVERIFY(!mira.centre().canAddPeople()); // every friend is in
        QTRY_VERIFY_WITH_TIMEOUT(m_selin->conversations().summaries().contains(groupId), 10000);
    }

    // A server invite sent to selin arrives in the direct conversation as an invite card;
    // she joins, and a second press opens the server she is now in.
    void inviteSentAsDirectMessageIsJoined()
    {
        Client &mira = *m_mira;
        Client &selin = *m_selin;
        const test::RestResult created =
            m_miraRest.call("POST", "/servers", QJsonObject{{"name", "Night Owls"}});
        QCOMPARE(created.status, 201);
        const QString serverId = created.object().value("id").toString();
        QTRY_VERIFY_WITH_TIMEOUT(idOfName(m_miraRest.call("GET", "/servers").array(), "Night Owls") == serverId, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!mira.services().workspace().servers().isEmpty(), 5000);
        mira.services().workspacePage().inviteUserToServer(serverId, m_selinRest.userId());
        QTRY_VERIFY_WITH_TIMEOUT(selin.contents(m_directId).size() == 3, 10000);
        const QString content = selin.contents(m_directId).last();
        InviteCards &cards = selin.services().inviteCards();
        const QString code = cards.codeOf(content);
        QVERIFY2(!code.isEmpty(), qPrintable(content));
        cards.request(code);
        QTRY_COMPARE_WITH_TIMEOUT(cards.cards().value(code).toMap().value("state").toString(), QStringLiteral("ready"), 10000);
        QVariantMap card = cards.cards().value(code).toMap();
        QCOMPARE(card.value("serverName").toString(), QStringLiteral("Night Owls"));
        QVERIFY(card.value("usable").toBool());
        QVERIFY(!card.value("isMember").toBool());

        cards.join(code);
        QTRY_COMPARE_WITH_TIMEOUT(selin.services().workspace().activeServerId(), serverId, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(selin.lastToast(), i18n::translate(QStringLiteral("app.invite.accepted")), 10000);
        QTRY_VERIFY(cards.cards().value(code).toMap().value("isMember").toBool());

        // Already in: the join answers already_member and the page opens that server.
        selin.navigation().setActiveWorkspace(QStringLiteral("friends"));
        cards.join(code);
        QTRY_COMPARE_WITH_TIMEOUT(selin.lastToast(), i18n::translate(QStringLiteral("app.invite.alreadyOpened")), 10000);
        QCOMPARE(selin.services().workspace().activeServerId(), serverId);
    }

    void privateNotePersists()
    {
        UserProfile &profile = m_mira->services().userProfile();
        const QString selinId = m_selinRest.userId();
        profile.openProfile(selinId);
        QTRY_VERIFY_WITH_TIMEOUT(!profile.loading() && !profile.note()->loading(), 10000);
        QCOMPARE(profile.username(), QStringLiteral("selin"));
        QVERIFY(profile.showsMessageButton());
        profile.note()->setText(QStringLiteral("  Met at the spring meetup  "));
        profile.close(); // Escape
        QTRY_VERIFY_WITH_TIMEOUT(!profile.isOpen(), 10000);

        profile.openProfile(selinId);
        QTRY_VERIFY_WITH_TIMEOUT(!profile.loading() && !profile.note()->loading(), 10000);
        QCOMPARE(profile.note()->text(), QStringLiteral("Met at the spring meetup"));
        QCOMPARE(m_miraRest.call("GET", "/users/" + selinId + "/note").object().value("content").toString(),
                 QStringLiteral("Met at the spring meetup"));
        // The message button opens the direct conversation the two already have.
        profile.sendMessage();
        QTRY_VERIFY_WITH_TIMEOUT(!profile.isOpen(), 10000);
        QCOMPARE(m_mira->navigation().selectedConversationId().value_or(QString()), m_directId);
    }
};

QTEST_MAIN(TestSocialLive)
#include "test_social_live.moc"
