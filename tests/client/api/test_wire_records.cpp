/*
 * Tests the readers that turn service replies and stored JSON into client records. Stored users
 * and notifications get defaults for missing or mistyped members. Counts read only numeric values,
 * invites and timeouts are judged against the fixed NOW, and message, pin, reaction and search
 * replies accept several wrapper shapes in a fixed order of preference. Each _data row is fetched
 * by its slot, parsed with jsonObject or jsonValue, and compared in a form easy to write down,
 * such as compact JSON text, an id list or "key=value" counts.
 */
#include "client/api/json_text.h"
#include "client/api/message_pages.h"
#include "client/api/notification_counts.h"
#include "client/api/notification_item.h"
#include "client/api/record_rules.h"
#include "client/api/search_page.h"
#include "client/api/stored_user.h"
#include "client/api/voice_records.h"

#include <QTest>

using namespace mirvane;
using mirvane::testing::jsonObject;
using mirvane::testing::jsonText;
using mirvane::testing::jsonValue;

namespace {

// Entries are joined as key=value with commas in the map's iteration order, so the text also shows
// exactly which channels survived.
QString countsText(const ChannelTagCounts &counts)
{
    QStringList parts;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        parts.append(it.key() + u'=' + QString::number(it.value()));
    return parts.join(u',');
}

// Collects each record's "id" as text; a missing or non-text id becomes an empty string.
QStringList ids(const QList<QJsonObject> &records)
{
    QStringList out;
    for (const QJsonObject &record : records)
        out.append(record.value("id").toString());
    return out;
}

// The reader's wording for a message with only attachments, given their count, and for a message
// with nothing to show.
ExcerptTexts excerptTexts()
{
    return ExcerptTexts{[](int n) { return QStringLiteral("%1 attachments").arg(n); },
                        QStringLiteral("No content available")};
}

// A fixed clock for the invite and timeout checks, so expiry rows give the same result whenever
// the tests run.
const QDateTime NOW(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

} // namespace

class TestWireRecords : public QObject {
    Q_OBJECT
private slots:
    void storedUser_data();
    void storedUser();
    void notificationCategories_data();
    void notificationCategories();
    void notificationItems_data();
    void notificationItems();
    void notificationListReplies_data();
    void notificationListReplies();
    void channelTagCounts_data();
    void channelTagCounts();
    void unreadCounts_data();
    void unreadCounts();
    void readStateUnreadCounts_data();
    void readStateUnreadCounts();
    void inviteUsability_data();
    void inviteUsability();
    void memberTimeouts_data();
    void memberTimeouts();
    void conversationActivity();
    void joinReplies_data();
    void joinReplies();
    void voiceParticipants();
    void messagePages_data();
    void messagePages();
    void messageContexts();
    void pinReplies_data();
    void pinReplies();
    void reactionReplies();
    void excerpts_data();
    void excerpts();
    void searchPages_data();
    void searchPages();
    void longSearchContentIsShortened();
};

void TestWireRecords::storedUser_data()
{
    // Expected texts list members alphabetically because QJsonObject keeps its keys sorted, so one
    // compact string compares the whole record.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected"); // empty: no user
    // The unknown member x survives: known members are checked or defaulted, and any other member
    // is kept as it is.
    QTest::newRow("complete record kept")
        << QByteArray(R"({"id":"u1","username":"ada","displayName":"Ada","email":"a@x","avatarUrl":"https://i",
                         "status":"dnd","isPlatformAdmin":true,"allowDirectMessagesFromNonFriends":false,"x":1})")
        << R"({"allowDirectMessagesFromNonFriends":false,"avatarUrl":"https://i","displayName":"Ada","email":"a@x","id":"u1","isPlatformAdmin":true,"status":"dnd","username":"ada","x":1})";
    // The defaults are empty text for id, username, displayName and email, a null avatarUrl,
    // offline status, no admin flag, and direct messages from non-friends allowed.
    QTest::newRow("missing members take defaults")
        << QByteArray("{}")
        << R"({"allowDirectMessagesFromNonFriends":true,"avatarUrl":null,"displayName":"","email":"","id":"","isPlatformAdmin":false,"status":"offline","username":""})";
    // A status outside the known set becomes offline, 0 is not read as false, and each mistyped
    // member takes its default.
    QTest::newRow("wrong types take defaults")
        << QByteArray(R"({"id":7,"username":null,"displayName":[],"email":{},"avatarUrl":5,"status":"busy",
                         "isPlatformAdmin":"yes","allowDirectMessagesFromNonFriends":0})")
        << R"({"allowDirectMessagesFromNonFriends":true,"avatarUrl":null,"displayName":"","email":"","id":"","isPlatformAdmin":false,"status":"offline","username":""})";
    QTest::newRow("list") << QByteArray("[]") << "";
    QTest::newRow("text") << QByteArray(R"("u1")") << "";
    QTest::newRow("null") << QByteArray("null") << "";
    // Empty input reads as nothing stored and gives no user, as do a list, text or null.
    QTest::newRow("nothing stored") << QByteArray("") << "";
}

void TestWireRecords::storedUser()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    const std::optional<QJsonObject> user = storedUserWithDefaults(jsonValue(stored));
    // An empty expected string stands for no user at all.
    QCOMPARE(user ? jsonText(*user) : QString(), expected);
}

void TestWireRecords::notificationCategories_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("category");
    QTest::newRow("user tag") << "user_tagged" << "channelTag";
    QTest::newRow("role tag") << "role_tagged" << "channelTag";
    QTest::newRow("reply") << "reply_received" << "reply";
    QTest::newRow("message reaction") << "message_reacted" << "reaction";
    QTest::newRow("conversation reaction") << "conversation_message_reacted" << "reaction";
    QTest::newRow("friend request") << "friend_request_received" << "friendRequest";
    QTest::newRow("friend accepted") << "friend_request_accepted" << "friendAccepted";
    QTest::newRow("conversation message") << "conversation_message_received" << "conversation";
    QTest::newRow("conversation member") << "conversation_member_added" << "conversation";
    QTest::newRow("voice ping") << "conversation_voice_ping" << "conversationVoicePing";
    // Types that are unknown or written in another case fall back to the system category, so
    // matching is exact.
    QTest::newRow("unknown") << "server_boosted" << "system";
    QTest::newRow("other case") << "USER_TAGGED" << "system";
    QTest::newRow("empty") << "" << "system";
}

void TestWireRecords::notificationCategories()
{
    QFETCH(QString, type);
    QFETCH(QString, category);
    QCOMPARE(notificationCategory(type), category);
}

void TestWireRecords::notificationItems_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("expected");
    // The actor object is flattened into actorId, actorDisplayName and actorAvatarUrl. preview
    // repeats the body, rawType keeps the service's type while type holds its category, and
    // members the reader does not know, such as unlisted, are dropped.
    QTest::newRow("complete")
        << QByteArray(R"({"id":"n1","type":"user_tagged","friendshipId":null,"serverId":"s1","serverName":"Guild",
             "channelId":"c1","channelName":"general","messageId":"m1","conversationId":null,
             "conversationName":null,"conversationMessageId":null,
             "actor":{"userId":"u1","displayName":"Ada","avatarUrl":"https://a"},
             "title":"Mention","body":"hi <@u2>","isRead":false,"createdAt":"2025-01-01T00:00:00Z","readAt":null,
             "unlisted":1})")
        << R"({"actorAvatarUrl":"https://a","actorDisplayName":"Ada","actorId":"u1","body":"hi <@u2>","channelId":"c1","channelName":"general","conversationId":null,"conversationMessageId":null,"conversationName":null,"createdAt":"2025-01-01T00:00:00Z","friendshipId":null,"id":"n1","isRead":false,"messageId":"m1","preview":"hi <@u2>","rawType":"user_tagged","readAt":null,"serverId":"s1","serverName":"Guild","title":"Mention","type":"channelTag"})";
    // Without an actor the three actor fields are written as null rather than left out.
    QTest::newRow("unknown type, no actor")
        << QByteArray(R"({"id":"n2","type":"maintenance","title":"Down","body":"tonight","isRead":true,
             "createdAt":"2025-01-01T00:00:00Z","readAt":"2025-01-02T00:00:00Z"})")
        << R"({"actorAvatarUrl":null,"actorDisplayName":null,"actorId":null,"body":"tonight","channelId":null,"channelName":null,"conversationId":null,"conversationMessageId":null,"conversationName":null,"createdAt":"2025-01-01T00:00:00Z","friendshipId":null,"id":"n2","isRead":true,"messageId":null,"preview":"tonight","rawType":"maintenance","readAt":"2025-01-02T00:00:00Z","serverId":null,"serverName":null,"title":"Down","type":"system"})";
    // Mistyped ids and times become null while title and body become empty text; a type given as a
    // list is not read, so rawType is null and the category is system.
    QTest::newRow("wrong types")
        << QByteArray(R"({"id":5,"type":["reply_received"],"serverId":{},"actor":"Ada","title":1,"body":null,
             "isRead":"no","createdAt":0})")
        << R"({"actorAvatarUrl":null,"actorDisplayName":null,"actorId":null,"body":"","channelId":null,"channelName":null,"conversationId":null,"conversationMessageId":null,"conversationName":null,"createdAt":null,"friendshipId":null,"id":null,"isRead":false,"messageId":null,"preview":"","rawType":null,"readAt":null,"serverId":null,"serverName":null,"title":"","type":"system"})";
}

void TestWireRecords::notificationItems()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);
    QCOMPARE(jsonText(notificationItemFromRecord(jsonObject(record))), expected);
}

void TestWireRecords::notificationListReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("bare list") << QByteArray(R"([{"id":"a"},{"id":"b"}])") << QStringList{"a", "b"};
    QTest::newRow("wrapped") << QByteArray(R"({"notifications":[{"id":"a"}]})") << QStringList{"a"};
    QTest::newRow("non-object entries skipped") << QByteArray(R"([1,"x",null,{"id":"c"}])") << QStringList{"c"};
    // Only a notifications member unwraps an object, so a list under items is not read.
    QTest::newRow("other object") << QByteArray(R"({"items":[{"id":"a"}]})") << QStringList{};
    QTest::newRow("wrapped non-list") << QByteArray(R"({"notifications":{"id":"a"}})") << QStringList{};
    QTest::newRow("text") << QByteArray(R"("none")") << QStringList{};
    QTest::newRow("empty body") << QByteArray("") << QStringList{};
}

void TestWireRecords::notificationListReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QCOMPARE(::ids(notificationItemsFromReply(jsonValue(body))), ids);
}

void TestWireRecords::channelTagCounts_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list") << QByteArray(R"([{"channelId":"c1","count":2},{"channelId":"c2","count":5}])")
                          << "c1=2,c2=5";
    // Counts at or below zero are dropped in the list form.
    QTest::newRow("list drops zero and negative")
        << QByteArray(R"([{"channelId":"c1","count":0},{"channelId":"c2","count":-3},{"channelId":"c3","count":1}])")
        << "c3=1";
    // An entry needs a text channelId and a numeric count; anything else, a count given as text
    // included, is skipped.
    QTest::newRow("list skips malformed entries")
        << QByteArray(R"([{"channelId":1,"count":2},{"channelId":"c1","count":"2"},{"count":2},"c2",null,
                          {"channelId":"c3","count":4}])")
        << "c3=4";
    // Entries are applied in order, so a later count for the same channel replaces the earlier
    // one.
    QTest::newRow("later entry wins") << QByteArray(R"([{"channelId":"c1","count":2},{"channelId":"c1","count":7}])")
                                      << "c1=7";
    // A later zero removes the channel altogether rather than storing 0.
    QTest::newRow("later zero clears") << QByteArray(R"([{"channelId":"c1","count":2},{"channelId":"c1","count":0}])")
                                       << "";
    // A positive fraction such as 0.5 becomes 1 instead of being cut to 0 and dropped.
    QTest::newRow("fraction counts as one") << QByteArray(R"([{"channelId":"c1","count":0.5}])") << "c1=1";
    QTest::newRow("wrapper with list") << QByteArray(R"({"channelTagCounts":[{"channelId":"c1","count":3}]})")
                                       << "c1=3";
    // Inside the wrapper the counts may also be a map keyed by channel id; other wrapper members
    // such as unreadCount are ignored, and zero entries are dropped.
    QTest::newRow("wrapper with map") << QByteArray(R"({"unreadCount":4,"channelTagCounts":{"c1":3,"c2":0}})")
                                      << "c1=3";
    QTest::newRow("wrapper with junk") << QByteArray(R"({"channelTagCounts":"c1"})") << "";
    // In the bare map form only positive numbers are kept; zero, negative, text, null and nested
    // objects are all skipped.
    QTest::newRow("map") << QByteArray(R"({"c1":3,"c2":0,"c3":-1,"c4":"9","c5":null,"c6":{"count":1}})")
                         << "c1=3";
    QTest::newRow("text") << QByteArray(R"("c1")") << "";
    QTest::newRow("number") << QByteArray("3") << "";
    QTest::newRow("null") << QByteArray("null") << "";
}

void TestWireRecords::channelTagCounts()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(countsText(normaliseChannelTagCounts(jsonValue(value))), expected);
}

void TestWireRecords::unreadCounts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << QByteArray(R"({"unreadCount":12})") << 12;
    // Text "12" is not converted: only a numeric unreadCount inside an object counts, and anything
    // else gives 0.
    QTest::newRow("text") << QByteArray(R"({"unreadCount":"12"})") << 0;
    QTest::newRow("null") << QByteArray(R"({"unreadCount":null})") << 0;
    QTest::newRow("missing") << QByteArray("{}") << 0;
    QTest::newRow("bare number") << QByteArray("12") << 0;
    QTest::newRow("empty body") << QByteArray("") << 0;
}

void TestWireRecords::unreadCounts()
{
    QFETCH(QByteArray, body);
    QFETCH(int, expected);
    QCOMPARE(unreadCountFromReply(jsonValue(body)), expected);
}

void TestWireRecords::readStateUnreadCounts_data()
{
    QTest::addColumn<QByteArray>("readState");
    QTest::addColumn<int>("expected");
    QTest::newRow("positive") << QByteArray(R"({"unreadCount":5})") << 5;
    // A read state's negative count is raised to 0, while a non-numeric count also gives 0.
    QTest::newRow("negative counts as zero") << QByteArray(R"({"unreadCount":-3})") << 0;
    QTest::newRow("text") << QByteArray(R"({"unreadCount":"5"})") << 0;
    QTest::newRow("missing") << QByteArray("{}") << 0;
}

void TestWireRecords::readStateUnreadCounts()
{
    QFETCH(QByteArray, readState);
    QFETCH(int, expected);
    QCOMPARE(readStateUnreadCount(jsonObject(readState)), expected);
}

void TestWireRecords::inviteUsability_data()
{
    QTest::addColumn<QByteArray>("invite");
    QTest::addColumn<bool>("usable");
    // Null expiresAt and maxUses mean no limit, whatever useCount is.
    QTest::newRow("permanent and unlimited") << QByteArray(R"({"expiresAt":null,"maxUses":null,"useCount":40})")
                                             << true;
    QTest::newRow("members absent") << QByteArray("{}") << true;
    // Expiry one second after NOW is still usable while expiry at exactly NOW is not, so the
    // invite must expire strictly later than now.
    QTest::newRow("expires later") << QByteArray(R"({"expiresAt":"2025-06-01T12:00:01Z","useCount":0})") << true;
    QTest::newRow("expires now") << QByteArray(R"({"expiresAt":"2025-06-01T12:00:00Z"})") << false;
    QTest::newRow("expired") << QByteArray(R"({"expiresAt":"2025-05-01T00:00:00Z"})") << false;
    // An expiry that cannot be read makes the invite unusable, unlike a null expiry.
    QTest::newRow("unreadable expiry") << QByteArray(R"({"expiresAt":"soon"})") << false;
    QTest::newRow("uses left") << QByteArray(R"({"maxUses":5,"useCount":4})") << true;
    // An invite is usable only while useCount stays below maxUses: 4 of 5 passes, 5 of 5 fails.
    QTest::newRow("used up") << QByteArray(R"({"maxUses":5,"useCount":5})") << false;
    QTest::newRow("over used") << QByteArray(R"({"maxUses":5,"useCount":9})") << false;
    // A maxUses given as text is no limit, so even 9 uses pass.
    QTest::newRow("max uses not a number") << QByteArray(R"({"maxUses":"5","useCount":9})") << true;
}

void TestWireRecords::inviteUsability()
{
    QFETCH(QByteArray, invite);
    QFETCH(bool, usable);
    QCOMPARE(isInviteUsable(jsonObject(invite), NOW), usable);
}

void TestWireRecords::memberTimeouts_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<bool>("timedOut");
    // A member is timed out only while timedOutUntil lies after NOW; null or unreadable text means
    // not timed out.
    QTest::newRow("future") << QByteArray(R"({"timedOutUntil":"2025-06-01T13:00:00Z"})") << true;
    QTest::newRow("past") << QByteArray(R"({"timedOutUntil":"2025-06-01T11:00:00Z"})") << false;
    QTest::newRow("null") << QByteArray(R"({"timedOutUntil":null})") << false;
    QTest::newRow("unreadable") << QByteArray(R"({"timedOutUntil":"later"})") << false;
}

void TestWireRecords::memberTimeouts()
{
    QFETCH(QByteArray, member);
    QFETCH(bool, timedOut);
    QCOMPARE(isMemberTimedOut(jsonObject(member), NOW), timedOut);
}

void TestWireRecords::conversationActivity()
{
    const QJsonObject withMessage =
        jsonObject(R"({"lastMessageAt":"2025-02-01T00:00:00Z","updatedAt":"2025-03-01T00:00:00Z"})");
    const QJsonObject withoutMessage = jsonObject(R"({"lastMessageAt":null,"updatedAt":"2025-03-01T00:00:00Z"})");
    // lastMessageAt is used when set and updatedAt only when it is null; with neither the time is
    // invalid.
    QCOMPARE(conversationActivityTime(withMessage), QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(conversationActivityTime(withoutMessage), QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC));
    QVERIFY(!conversationActivityTime(QJsonObject()).isValid());
}

void TestWireRecords::joinReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("screenInChannel");
    QTest::addColumn<bool>("screenInConversation");
    QTest::addColumn<int>("participants");
    // Absent capabilities allow the microphone and screen sharing in a channel, but not screen
    // sharing in a conversation.
    QTest::newRow("capabilities absent") << QByteArray(R"({"token":"t","url":"wss://m"})") << true << true
                                         << false << 0;
    QTest::newRow("both granted")
        << QByteArray(R"({"canPublishMicrophone":true,"canShareScreen":true,"participants":[{"userId":"u1"}]})")
        << true << true << true << 1;
    QTest::newRow("both refused") << QByteArray(R"({"canPublishMicrophone":false,"canShareScreen":false})")
                                  << false << false << false << 0;
    // Wrong types count as absent and take the first row's defaults, and participants must be a
    // list to be counted.
    QTest::newRow("wrong types count as absent")
        << QByteArray(R"({"canPublishMicrophone":"false","canShareScreen":0,"participants":{"userId":"u1"}})")
        << true << true << false << 0;
    QTest::newRow("null participants") << QByteArray(R"({"participants":null})") << true << true << false << 0;
}

void TestWireRecords::joinReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, microphone);
    QFETCH(bool, screenInChannel);
    QFETCH(bool, screenInConversation);
    QFETCH(int, participants);
    const QJsonObject r = jsonObject(reply);
    QCOMPARE(joinReplyCanPublishMicrophone(r), microphone);
    QCOMPARE(joinReplyCanShareScreen(r, VoiceScope::Channel), screenInChannel);
    QCOMPARE(joinReplyCanShareScreen(r, VoiceScope::Conversation), screenInConversation);
    // participants counts only list entries, so an object, null or absent member gives 0.
    QCOMPARE(joinReplyParticipants(r).size(), participants);
}

void TestWireRecords::voiceParticipants()
{
    // displayName is copied only when present, so the second entry's output has none, while
    // avatarUrl is always written, null when missing.
    QCOMPARE(jsonText(voiceParticipantFromEntry(jsonObject(R"({"userId":"u1","displayName":"Ada"})"))),
             R"({"avatarUrl":null,"displayName":"Ada","isMuted":false,"isScreenSharing":false,"isSpeaking":false,"screenShareLabel":null,"userId":"u1"})");
    // Flags from the service are not trusted over the fresh state.
    QCOMPARE(jsonText(voiceParticipantFromEntry(
                 jsonObject(R"({"userId":"u2","avatarUrl":"https://a","isMuted":true,"screenShareLabel":"x"})"))),
             R"({"avatarUrl":"https://a","isMuted":false,"isScreenSharing":false,"isSpeaking":false,"screenShareLabel":null,"userId":"u2"})");
}

void TestWireRecords::messagePages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<QString>("oldestId"); // "-" for none
    QTest::newRow("page") << QByteArray(R"({"messages":[{"id":"m1"},{"id":"m2"}],"hasMore":true,"oldestId":"m1"})")
                          << QStringList{"m1", "m2"} << true << "m1";
    QTest::newRow("last page") << QByteArray(R"({"messages":[],"hasMore":false,"oldestId":null})")
                               << QStringList{} << false << "-";
    // Non-object entries are dropped, a non-bool hasMore reads as false, and a non-text oldestId
    // reads as none.
    QTest::newRow("wrong types") << QByteArray(R"({"messages":[{"id":"m1"},"m2"],"hasMore":"yes","oldestId":4})")
                                 << QStringList{"m1"} << false << "-";
    // A bare list is not a page: messages are read only from the messages member of an object.
    QTest::newRow("bare list") << QByteArray(R"([{"id":"m1"}])") << QStringList{} << false << "-";
    QTest::newRow("empty body") << QByteArray("") << QStringList{} << false << "-";
}

void TestWireRecords::messagePages()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(bool, hasMore);
    QFETCH(QString, oldestId);
    const MessagePage page = readMessagePage(jsonValue(body));
    QCOMPARE(::ids(page.messages), ids);
    QCOMPARE(page.hasMore, hasMore);
    QCOMPARE(page.oldestId.value_or("-"), oldestId);
}

void TestWireRecords::messageContexts()
{
    const MessageContext context =
        readMessageContext(jsonValue(R"({"messages":[{"id":"m1"},{"id":"m2"}],"hasOlder":true,"messageId":"m2"})"));
    QCOMPARE(::ids(context.messages), (QStringList{"m1", "m2"}));
    QVERIFY(context.hasOlder);
    QCOMPARE(context.messageId, std::optional<QString>("m2"));
    // A text body gives an empty context with no older messages and no message id.
    const MessageContext junk = readMessageContext(jsonValue(R"("nope")"));
    QVERIFY(junk.messages.isEmpty() && !junk.hasOlder && !junk.messageId);
}

void TestWireRecords::pinReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("bare list") << QByteArray(R"([{"id":"m1"},{"id":"m2"}])") << QStringList{"m1", "m2"};
    // messages is preferred over items when it is a list; items is used when messages is missing
    // or not a list; a bare list is taken as it stands.
    QTest::newRow("messages") << QByteArray(R"({"messages":[{"id":"m1"}],"items":[{"id":"m9"}]})")
                              << QStringList{"m1"};
    QTest::newRow("items") << QByteArray(R"({"items":[{"id":"m2"}]})") << QStringList{"m2"};
    QTest::newRow("messages not a list") << QByteArray(R"({"messages":"m1","items":[{"id":"m2"}]})")
                                         << QStringList{"m2"};
    // Under any other member name no pins are found.
    QTest::newRow("other object") << QByteArray(R"({"pins":[{"id":"m1"}]})") << QStringList{};
    QTest::newRow("empty body") << QByteArray("") << QStringList{};
}

void TestWireRecords::pinReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QCOMPARE(::ids(pinnedMessagesFromReply(jsonValue(body))), ids);
}

void TestWireRecords::reactionReplies()
{
    // Non-object entries are skipped, leaving one reaction out of two.
    const auto listed = reactionsFromReply(jsonValue(R"({"reactions":[{"key":"a"},3]})"));
    QVERIFY(listed);
    QCOMPARE(listed->size(), 1);
    const auto emptyList = reactionsFromReply(jsonValue(R"({"reactions":[]})"));
    // An empty list gives a present but empty result, unlike the empty optional returned for an
    // empty body, null reactions or a bare list.
    QVERIFY(emptyList && emptyList->isEmpty());
    QVERIFY(!reactionsFromReply(jsonValue("")));
    QVERIFY(!reactionsFromReply(jsonValue(R"({"reactions":null})")));
    QVERIFY(!reactionsFromReply(jsonValue(R"([{"key":"a"}])")));
}

void TestWireRecords::excerpts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    const QString a180(180, u'a');
    QTest::newRow("short") << "hello" << 180 << "hello";
    QTest::newRow("exactly the limit") << a180 << 180 << a180;
    // Past the limit the text is cut to maxLength minus 3 and "..." added, so 181 characters at
    // 180 become 177 plus the dots.
    QTest::newRow("one over") << a180 + u'b' << 180 << QString(177, u'a') + "...";
    // With the 160 limit used for pins the cut keeps 157 characters.
    QTest::newRow("pins limit") << QString(161, u'x') << 160 << QString(157, u'x') + "...";
    // 180 emoji are 360 UTF-16 units but 180 characters.
    const QString smile = QString::fromUtf8("😀");
    QTest::newRow("surrogate pairs count once") << smile.repeated(180) << 180 << smile.repeated(180);
    // 181 emoji exceed the limit, so 177 whole emoji stay before the dots; the cut falls between
    // pairs, never inside one.
    QTest::newRow("cut never splits a pair") << smile.repeated(181) << 180 << smile.repeated(177) + "...";
    // 176 letters and 5 emoji make 181 characters, so the 177 kept are the 176 letters and one
    // emoji.
    QTest::newRow("mixed cut") << QString(176, u'a') + smile.repeated(5) << 180
                               << QString(176, u'a') + smile + "...";
}

void TestWireRecords::excerpts()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(shortenExcerpt(text, maxLength), expected);
}

void TestWireRecords::searchPages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("excerpts");
    QTest::addColumn<QString>("cursor"); // "-" for none
    // The excerpt is the trimmed content, so " hi " becomes "hi", and beforeMessageId supplies the
    // cursor.
    QTest::newRow("preferred form")
        << QByteArray(R"({"messages":[{"id":"m1","content":" hi "}],"beforeMessageId":"m1"})")
        << QStringList{"m1"} << QStringList{"hi"} << "m1";
    // The record rules' order holds for every object: results, messages, items;
    // nextCursor, beforeMessageId, cursor.
    QTest::newRow("messages with another cursor")
        << QByteArray(R"({"messages":[{"id":"m1","content":"a"}],"beforeMessageId":null,"nextCursor":"x"})")
        << QStringList{"m1"} << QStringList{"a"} << "x";
    QTest::newRow("nextCursor before beforeMessageId")
        << QByteArray(R"({"messages":[],"beforeMessageId":"b","nextCursor":"n"})") << QStringList{}
        << QStringList{} << "n";
    QTest::newRow("results preferred over messages")
        << QByteArray(R"({"messages":[{"id":"m1","content":"m"}],"results":[{"id":"r1","content":"r"}]})")
        << QStringList{"r1"} << QStringList{"r"} << "-";
    // A bare list is read as hits with no cursor.
    QTest::newRow("bare list has no cursor")
        << QByteArray(R"([{"id":"m1","content":"a"},{"id":"m2","content":"b"}])") << QStringList{"m1", "m2"}
        << QStringList{"a", "b"} << "-";
    // When a hit wraps its message, the id comes from that message and a text excerpt is used as
    // given; nextCursor wins over cursor.
    QTest::newRow("results with nextCursor")
        << QByteArray(R"({"results":[{"message":{"id":"m3","content":"long text"},"excerpt":"…text"}],
                         "nextCursor":"n1","cursor":"n2"})")
        << QStringList{"m3"} << QStringList{"…text"} << "n1";
    // A numeric nextCursor and a null beforeMessageId are passed over, so the first text value,
    // from cursor, is used.
    QTest::newRow("items with cursor, first text wins")
        << QByteArray(R"({"items":[{"id":"m4","content":"x"}],"nextCursor":5,"beforeMessageId":null,"cursor":"c"})")
        << QStringList{"m4"} << QStringList{"x"} << "c";
    QTest::newRow("results preferred over items")
        << QByteArray(R"({"results":[{"id":"r1","content":"r"}],"items":[{"id":"i1","content":"i"}]})")
        << QStringList{"r1"} << QStringList{"r"} << "-";
    // Entries are dropped when they have no text id, when their message has none, or when message
    // is present but null even with an id beside it; only m6 is left.
    QTest::newRow("entries without text id dropped")
        << QByteArray(R"([{"content":"no id"},{"id":7},{"message":{"content":"x"}},{"message":null,"id":"m0"},
                         "m5",null,{"id":"m6","content":"kept"}])")
        << QStringList{"m6"} << QStringList{"kept"} << "-";
    // A blank or non-text excerpt is ignored and the message content is used in its place.
    QTest::newRow("blank excerpt falls back to content")
        << QByteArray(R"([{"message":{"id":"m1","content":"body"},"excerpt":"  "},
                         {"message":{"id":"m2","content":"body"},"excerpt":7}])")
        << QStringList{"m1", "m2"} << QStringList{"body", "body"} << "-";
    // Blank content shows the attachment count when attachments is a list, here 2; null content,
    // or attachments that are not a list, shows the no-content text.
    QTest::newRow("attachments and empty content")
        << QByteArray(R"([{"id":"m1","content":"  ","attachments":[{},{}]},{"id":"m2","content":null},
                         {"id":"m3","attachments":"x"}])")
        << QStringList{"m1", "m2", "m3"}
        << QStringList{"2 attachments", "No content available", "No content available"} << "-";
    QTest::newRow("text body") << QByteArray(R"("results")") << QStringList{} << QStringList{} << "-";
    QTest::newRow("empty body") << QByteArray("") << QStringList{} << QStringList{} << "-";
}

void TestWireRecords::searchPages()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, excerpts);
    QFETCH(QString, cursor);
    // Hits are compared only by message id and excerpt, with the excerpt wording from
    // excerptTexts.
    const SearchPage page = readSearchPage(jsonValue(body), excerptTexts());
    QStringList gotIds;
    QStringList gotExcerpts;
    for (const SearchHit &hit : page.results) {
        gotIds.append(hit.message.value("id").toString());
        gotExcerpts.append(hit.excerpt);
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotExcerpts, excerpts);
    QCOMPARE(page.nextCursor.value_or("-"), cursor);
}

void TestWireRecords::longSearchContentIsShortened()
{
    const QJsonObject message{{"id", "m1"}, {"content", QString(200, u'z')}};
    const SearchPage page = readSearchPage(QJsonArray{message}, excerptTexts());
    // Content of 200 characters is cut to the 180 limit: 177 characters plus "...".
    QCOMPARE(page.results.first().excerpt, QString(177, u'z') + "...");
}

QTEST_GUILESS_MAIN(TestWireRecords)
#include "test_wire_records.moc"
