/*
 * Unit tests for SocialNavigationStore, run without a GUI. They check that selecting a friend, a
 * conversation or a direct contact clears the other two selections. They check that a direct
 * contact only takes a conversation id reported for its own user id. They check that reset()
 * restores the defaults and signals the workspace change.
 */
#include "client/state/social_navigation_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

class TestSocialNavigationStore : public QObject {
    Q_OBJECT
private slots:
    void selectionsExcludeEachOther()
    {
        SocialNavigationStore store;
        store.setSelectedFriendId(QStringLiteral("f1"));
        store.setSelectedConversationId(QStringLiteral("c1"));
        // Selecting conversation c1 cleared friend f1. Selecting a direct contact next must clear
        // the conversation in turn.
        QVERIFY(!store.selectedFriendId());
        QCOMPARE(store.selectedConversationId(), std::optional<QString>(QStringLiteral("c1")));
        store.setSelectedDirectContact(QJsonObject{{QStringLiteral("userId"), QStringLiteral("u1")}});
        QVERIFY(!store.selectedConversationId());
        store.setSelectedFriendId(QStringLiteral("f2"));
        QVERIFY(!store.selectedDirectContact());
    }

    void directConversationIdOnlyForThePendingContact()
    {
        SocialNavigationStore store;
        store.setSelectedDirectContact(QJsonObject{{QStringLiteral("userId"), QStringLiteral("u1")}});
        // The update names user u2 while the pending contact is u1, so the store must ignore it
        // and select no conversation.
        store.updateSelectedDirectConversationId(QStringLiteral("u2"), QStringLiteral("c9"));
        QVERIFY(!store.selectedConversationId());
        store.updateSelectedDirectConversationId(QStringLiteral("u1"), QStringLiteral("c1"));
        QCOMPARE(store.selectedConversationId(), std::optional<QString>(QStringLiteral("c1")));
        // The matching update also writes the id into the contact object under
        // directConversationId.
        QCOMPARE(store.selectedDirectContact()->value(QLatin1String("directConversationId")).toString(), QStringLiteral("c1"));
    }

    void resetRestoresInitialValues()
    {
        SocialNavigationStore store;
        store.setActiveWorkspace(QStringLiteral("friends"));
        store.setSelectedConversationId(QStringLiteral("c1"));
        // The spy is created after the workspace was set to friends, so it counts only the change
        // back to server that reset() causes.
        QSignalSpy workspaceSpy(&store, &SocialNavigationStore::activeWorkspaceChanged);
        store.reset();
        QCOMPARE(store.activeWorkspace(), QStringLiteral("server"));
        QVERIFY(!store.selectedConversationId());
        QCOMPARE(workspaceSpy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSocialNavigationStore)
#include "test_social_navigation_store.moc"
