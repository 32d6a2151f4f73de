/*
 * Unit tests for VoiceStore. The store keeps the participants of the room the user is in, plus
 * per-room snapshots keyed by channel id and by conversation id. The tests check that entering a
 * channel or conversation sets the active scope and clears the other id. They check that adds,
 * updates and removes on the live list are mirrored into the active room's snapshot. They check
 * that server snapshots replace only listed channels, that profile updates reach every list and
 * screen share, and which state resetConnection() and resetAll() clear.
 */
#include "client/state/voice_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace mirvane;

namespace {

// Builds a participant record with all the fields used in these tests, flags false and labels
// null. The display name defaults to the user id, so participant("a") shows as a.
QJsonObject participant(const QString &userId, const QString &displayName = QString())
{
    return {{"userId", userId}, {"displayName", displayName.isEmpty() ? userId : displayName},
            {"avatarUrl", QJsonValue::Null}, {"isMuted", false}, {"isSpeaking", false},
            {"isScreenSharing", false}, {"screenShareLabel", QJsonValue::Null}};
}

// Returns the userId of each record in list order, so comparisons check order as well as content.
QStringList userIds(const RecordList &list)
{
    QStringList ids;
    for (const QJsonObject &p : list)
        ids.append(p.value(u"userId").toString());
    return ids;
}

// Enters the given scope ("channel" or "conversation") with room id "r1".
void enter(VoiceStore &store, const QString &scope)
{
    // Any scope other than channel enters a conversation.
    if (scope == u"channel")
        store.setActiveChannel(QStringLiteral("r1"));
    else
        store.setActiveConversation(QStringLiteral("r1"));
}

// Picks the snapshot map that matches the scope used by enter(). This lets one data-driven test
// cover channel and conversation rooms alike.
const RecordListMap &snapshotsOf(const VoiceStore &store, const QString &scope)
{
    return scope == u"channel" ? store.channelParticipants() : store.conversationParticipants();
}

} // namespace

class TestVoiceStore : public QObject {
    Q_OBJECT
private slots:
    void scopeFollowsActiveRoom()
    {
        VoiceStore store;
        store.setActiveChannel(QStringLiteral("v1"));
        QCOMPARE(store.activeScope(), QStringLiteral("channel"));
        store.setActiveConversation(QStringLiteral("d1"));
        QCOMPARE(store.activeScope(), QStringLiteral("conversation"));
        // Entering a conversation clears the channel id, so only one room is active at a time.
        QVERIFY(store.activeChannelId().isEmpty());
        // An empty conversation id leaves the room: the scope and the id both become empty.
        store.setActiveConversation(QString());
        QVERIFY(store.activeScope().isEmpty());
        QVERIFY(store.activeConversationId().isEmpty());
    }

    // Runs the next test once per scope, each time with room id r1.
    void roomEditsReachTheActiveSnapshot_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::newRow("channel") << QStringLiteral("channel");
        QTest::newRow("conversation") << QStringLiteral("conversation");
    }

    void roomEditsReachTheActiveSnapshot()
    {
        QFETCH(QString, scope);
        VoiceStore store;
        enter(store, scope);
        store.setParticipants({participant("a"), participant("b")});
        QCOMPARE(userIds(snapshotsOf(store, scope).value(QStringLiteral("r1"))), (QStringList{"a", "b"}));

        // Adding a user already present replaces the record and moves it to the end instead of
        // adding a second copy. The order goes from a, b to b, a.
        store.addParticipant(participant("a", QStringLiteral("again")));
        QCOMPARE(userIds(store.participants()), (QStringList{"b", "a"}));
        QCOMPARE(userIds(snapshotsOf(store, scope).value(QStringLiteral("r1"))), (QStringList{"b", "a"}));

        // The fields given are merged into b's record. After the re-add b is first, hence at(0).
        store.updateParticipant(QStringLiteral("b"), QJsonObject{{"isSpeaking", true}});
        QVERIFY(store.participants().at(0).value(u"isSpeaking").toBool());
        QVERIFY(snapshotsOf(store, scope).value(QStringLiteral("r1")).at(0).value(u"isSpeaking").toBool());

        store.removeParticipant(QStringLiteral("a"));
        QCOMPARE(userIds(store.participants()), QStringList{QStringLiteral("b")});
        QCOMPARE(userIds(snapshotsOf(store, scope).value(QStringLiteral("r1"))), QStringList{QStringLiteral("b")});
    }

    void missingSnapshotIsBuiltFromParticipants()
    {
        VoiceStore store;
        store.setParticipants({participant("a"), participant("b")}); // not in a room yet: no snapshot
        QVERIFY(store.channelParticipants().isEmpty());
        // The first edit inside v1 finds no snapshot for v1. The store builds one from the current
        // participants a and b, keeping their order, and then applies the mute to a.
        store.setActiveChannel(QStringLiteral("v1"));
        store.updateParticipant(QStringLiteral("a"), QJsonObject{{"isMuted", true}});
        const RecordList snapshot = store.channelParticipants().value(QStringLiteral("v1"));
        QCOMPARE(userIds(snapshot), (QStringList{"a", "b"}));
        QVERIFY(snapshot.at(0).value(u"isMuted").toBool());
    }

    void serverSnapshotFillsEveryListedChannel()
    {
        VoiceStore store;
        // Channels v2 and other have snapshots before the server snapshot arrives. The snapshot
        // lists v1 and v2 and carries data for v1 and for unlisted.
        store.upsertChannelParticipant(QStringLiteral("v2"), participant("x"));
        store.upsertChannelParticipant(QStringLiteral("other"), participant("y"));
        // Listed channels are replaced: v1 takes its sent list, and v2, with no entry sent,
        // becomes an empty list. Unlisted existing channels keep their state (other still has y),
        // and data for a channel missing from the list is dropped.
        store.setChannelParticipantsSnapshot({QStringLiteral("v1"), QStringLiteral("v2")},
                                             {{QStringLiteral("v1"), {participant("a")}},
                                              {QStringLiteral("unlisted"), {participant("z")}}});
        QCOMPARE(userIds(store.channelParticipants().value(QStringLiteral("v1"))), QStringList{QStringLiteral("a")});
        QVERIFY(store.channelParticipants().contains(QStringLiteral("v2")));
        QVERIFY(store.channelParticipants().value(QStringLiteral("v2")).isEmpty());
        QCOMPARE(userIds(store.channelParticipants().value(QStringLiteral("other"))), QStringList{QStringLiteral("y")});
        QVERIFY(!store.channelParticipants().contains(QStringLiteral("unlisted")));
    }

    void snapshotUpsertAndRemove()
    {
        VoiceStore store;
        store.upsertConversationParticipant(QStringLiteral("d1"), participant("a"));
        store.upsertConversationParticipant(QStringLiteral("d1"), participant("b"));
        // A second upsert for a replaces its record and moves it behind b, giving b, a.
        store.upsertConversationParticipant(QStringLiteral("d1"), participant("a", QStringLiteral("Ada")));
        QCOMPARE(userIds(store.conversationParticipants().value(QStringLiteral("d1"))), (QStringList{"b", "a"}));
        QSignalSpy changed(&store, &VoiceStore::conversationParticipantsChanged);
        // Removing a user who is not in the snapshot changes nothing and emits no change signal.
        store.removeConversationParticipant(QStringLiteral("d1"), QStringLiteral("nobody"));
        QCOMPARE(changed.count(), 0);
        store.removeConversationParticipant(QStringLiteral("d1"), QStringLiteral("b"));
        QCOMPARE(userIds(store.conversationParticipants().value(QStringLiteral("d1"))), QStringList{QStringLiteral("a")});
    }

    // User a appears in the live list, in channel snapshots v1 and v2, in conversation d1 and in
    // one screen share, each time named a.
    void profileReachesEverySnapshotAndShareNames()
    {
        VoiceStore store;
        store.setActiveChannel(QStringLiteral("v1"));
        store.setParticipants({participant("a")});
        store.upsertChannelParticipant(QStringLiteral("v2"), participant("a"));
        store.upsertConversationParticipant(QStringLiteral("d1"), participant("a"));
        ScreenShareEntry share;
        share.userId = QStringLiteral("a");
        share.displayName = QStringLiteral("a");
        store.setScreenShares({share});

        store.updateUserProfile(QStringLiteral("a"), QJsonObject{{"displayName", "Ada"}, {"avatarUrl", "a.png"}});

        // Each of these lists holds only a, so at(0) is a's record in every one.
        for (const RecordList &list : {store.participants(), store.channelParticipants().value(QStringLiteral("v1")),
                                       store.channelParticipants().value(QStringLiteral("v2")),
                                       store.conversationParticipants().value(QStringLiteral("d1"))}) {
            QCOMPARE(list.at(0).value(u"displayName").toString(), QStringLiteral("Ada"));
            QCOMPARE(list.at(0).value(u"avatarUrl").toString(), QStringLiteral("a.png"));
        }
        QCOMPARE(store.screenShares().at(0).displayName, QStringLiteral("Ada"));
    }

    void screenShareOfLeavingUserGoes()
    {
        VoiceStore store;
        store.setActiveChannel(QStringLiteral("v1"));
        store.setParticipants({participant("a"), participant("b")});
        ScreenShareEntry a;
        a.userId = QStringLiteral("a");
        ScreenShareEntry b;
        b.userId = QStringLiteral("b");
        store.setScreenShares({a, b});
        // Making a the active share means removing a must also clear the active share.
        store.setActiveScreenShareUserId(QStringLiteral("a"));

        // Removing a participant drops that user's screen share. It also clears the active share
        // user when it was theirs, leaving only b's share.
        store.removeParticipant(QStringLiteral("a"));
        QCOMPARE(store.screenShares().size(), 1);
        QVERIFY(store.activeScreenShareUserId().isEmpty());

        store.setActiveScreenShareUserId(QStringLiteral("b"));
        // Replacing the share list with one that no longer holds b clears b as the active share as
        // well.
        store.setScreenShares({a});
        QVERIFY(store.activeScreenShareUserId().isEmpty());
    }

    void resetsKeepOrDropSnapshots()
    {
        VoiceStore store;
        store.setActiveChannel(QStringLiteral("v1"));
        store.setParticipants({participant("a")});
        store.setMuted(true);
        store.setDeafened(true);
        store.setConnectionQuality(QStringLiteral("poor"));
        store.setSessionPublishCapabilities(true, true);
        ScreenSharePreferences preferences;
        preferences.frameRate = 60;
        store.setScreenSharePreferences(preferences);
        QObject room;
        store.setRoom(&room);

        // resetConnection() clears the room, scope, participants, mute and deafen flags, publish
        // capabilities, quality and share preferences. Quality goes back to unknown. The channel
        // snapshots are kept, so v1 still lists a.
        store.resetConnection();
        QVERIFY(store.activeScope().isEmpty());
        QVERIFY(!store.room());
        QVERIFY(store.participants().isEmpty());
        QVERIFY(!store.isMuted() && !store.isDeafened() && !store.canPublishMicrophone() && !store.canShareScreen());
        QCOMPARE(store.connectionQuality(), QStringLiteral("unknown"));
        QCOMPARE(store.screenSharePreferences(), ScreenSharePreferences());
        QCOMPARE(userIds(store.channelParticipants().value(QStringLiteral("v1"))), QStringList{QStringLiteral("a")});

        // resetAll() goes further and drops the snapshots too.
        store.resetAll();
        QVERIFY(store.channelParticipants().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVoiceStore)
#include "test_voice_store.moc"
