// The open conversation against a scripted service: the pending contact's first message,
// adding people to a direct conversation, typing notices, loads for a conversation that is
// no longer open, and invite lookups.
#include "../chat/scripted_transport.h"
#include "client/app/voice_actions.h"
#include "client/social/conversation_centre.h"
#include "client/social/invite_cards.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

// Every voice action finishes at once and joining always reports failure, so the centre can run
// without any voice service.
class NoVoice final : public VoiceActions {
public:
    QCoro::Task<void> leaveVoiceChannel() override { co_return; }
    QCoro::Task<bool> joinVoiceChannel(QString) override { co_return false; }
    QCoro::Task<void> syncServerVoiceMuteState(QString, bool) override { co_return; }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString) override { co_return; }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList) override { co_return; }
};

// Each member's display name is its user id in upper case, and only "me" is marked owner. Name and
// last message are null, so any title comes from elsewhere.
QJsonObject summary(const QString &id, const QString &type, const QStringList &memberIds)
{
    QJsonArray members;
    for (const QString &userId : memberIds)
        members.append(QJsonObject{{"userId", userId}, {"username", userId}, {"displayName", userId.toUpper()},
                                   {"isOwner", userId == "me"}});
    return QJsonObject{{"id", id}, {"type", type}, {"name", QJsonValue::Null}, {"members", members},
                       {"lastMessage", QJsonValue::Null}, {"updatedAt", "2026-12-01T10:00:00Z"}};
}

// Every message built here is authored by "me".
QJsonObject message(const QString &conversationId, const QString &id, const QString &content)
{
    return QJsonObject{{"id", id}, {"conversationId", conversationId}, {"authorId", "me"}, {"content", content},
                       {"createdAt", "2026-12-01T10:00:00Z"}};
}

// A message page that is empty and has nothing older to load.
QJsonObject emptyPage() { return QJsonObject{{"messages", QJsonArray{}}, {"hasMore", false}, {"oldestId", QJsonValue::Null}}; }

// Members are built in declaration order, so every store and the transport exist before centre,
// which is declared last and given references to them.
struct Centre {
    ScriptedTransport rest;
    ConversationStore conversations;
    NotificationStore notifications;
    FriendsStore friends;
    HubStatusStore hubStatus;
    SocialNavigationStore navigation;
    ToastStore toasts;
    NoVoice voice;
    // Filled by the join callback and emptied by the leave callback, so it always lists the
    // conversations the centre has joined and not yet left.
    QStringList joined;
    // Receives one conversation id for each typing notice the centre sends.
    QStringList typing;
    // The callbacks supply "me" as the current user and an empty list, and record joins, leaves
    // and typing notices into the lists above.
    ConversationCentre centre{ConversationCentreDependencies{
        rest, conversations, notifications, friends, hubStatus, navigation, toasts, voice, [] { return QStringLiteral("me"); },
        [] { return QList<QJsonObject>(); }, [this](const QString &id) { joined << id; },
        [this](const QString &id) { joined.removeAll(id); }, [this](const QString &id) { typing << id; }}};
};

} // namespace

class TestConversationCentre : public QObject {
    Q_OBJECT
private slots:
    // Selecting a user without a conversation shows the pending contact; the first message
    // creates the direct conversation, selects it, refreshes the friends and sends.
    void firstMessageCreatesTheDirectConversation()
    {
        Centre c;
        // Paths listed in automatic are answered by the transport itself; any other request stays
        // open until a test calls answerJson or fail.
        c.rest.automatic.insert("GET /friends", ApiReply::success(QJsonObject{}));
        c.rest.automatic.insert("GET /conversations/dm-1", ApiReply::success(summary("dm-1", "direct", {"me", "kaan"})));
        c.rest.automatic.insert("GET /conversations/dm-1/messages", ApiReply::success(emptyPage()));
        c.rest.automatic.insert("POST /notifications/read", ApiReply::success(QJsonValue()));
        c.navigation.setSelectedDirectContact(QJsonObject{{"userId", "kaan"}, {"username", "kaan"}, {"displayName", "Kaan"}});
        // A contact selected without a conversation puts the centre in pending mode, titled with
        // the contact's display name and with no conversation id yet.
        QCOMPARE(c.centre.mode(), QStringLiteral("pending"));
        QCOMPARE(c.centre.title(), QStringLiteral("Kaan"));
        QVERIFY(c.centre.conversationId().isEmpty());

        // The blanks around the text are stripped before sending, as the body check below shows.
        c.centre.send("  hello there ");
        // The first send asks the service to create the direct conversation; sending stays true
        // until the message itself is answered.
        QVERIFY(c.centre.sending());
        QCOMPARE(c.rest.paths().last(), QStringLiteral("POST /conversations/direct/kaan"));
        // Answering the creation request selects the new conversation in navigation, points the
        // centre at it and joins it.
        c.rest.answerJson(c.rest.requests.size() - 1, summary("dm-1", "direct", {"me", "kaan"}));
        QCOMPARE(c.navigation.selectedConversationId().value_or(QString()), QStringLiteral("dm-1"));
        QCOMPARE(c.centre.conversationId(), QStringLiteral("dm-1"));
        QCOMPARE(c.joined, QStringList{"dm-1"});
        // The message is posted only after the new conversation's own loads have gone through, so
        // the test waits for it.
        QTRY_VERIFY(c.rest.paths().contains("POST /conversations/dm-1/messages"));
        QVERIFY(c.rest.paths().contains("GET /friends"));
        const qsizetype send = c.rest.paths().indexOf("POST /conversations/dm-1/messages");
        QCOMPARE(c.rest.requests.at(send)->request.body->toObject().value("content").toString(), QStringLiteral("hello there"));
        c.rest.answerJson(send, message("dm-1", "m-1", "hello there"));
        // The hub's copy of the same message adds nothing.
        c.conversations.appendMessage(message("dm-1", "m-1", "hello there"));
        // Messages with the same id are stored once, so the REST reply and the hub's copy together
        // leave a single entry.
        QCOMPARE(c.conversations.messagesOf("dm-1").size(), 1);
        QVERIFY(!c.centre.sending());
    }

    void failedSendGivesTheTextBack()
    {
        Centre c;
        c.rest.automatic.insert("GET /conversations/dm-1", ApiReply::success(summary("dm-1", "direct", {"me", "kaan"})));
        c.rest.automatic.insert("GET /conversations/dm-1/messages", ApiReply::success(emptyPage()));
        c.rest.automatic.insert("POST /notifications/read", ApiReply::success(QJsonValue()));
        c.rest.automatic.insert("GET /friends", ApiReply::success(QJsonObject{}));
        c.navigation.setSelectedConversationId(QStringLiteral("dm-1"));
        QStringList returned;
        connect(&c.centre, &ConversationCentre::sendFailed, this, [&](const QString &text) { returned << text; });
        c.centre.send("blocked?");
        // The request is refused with 403 and a body naming the block code.
        c.rest.fail(c.rest.requests.size() - 1, 403, R"({"code":"conversations.blocked","message":"x"})");
        // sendFailed hands back the text exactly as given, so the caller can restore it.
        QCOMPARE(returned, QStringList{"blocked?"});
        // A single toast reports the failure.
        QCOMPARE(c.toasts.toasts().size(), 1);
        // A 403 may mean a block: the friends overview is fetched again.
        QTRY_VERIFY(c.rest.paths().contains("GET /friends"));
    }

    // Adding people to a direct conversation selects the group the service returns.
    void addingPeopleSelectsTheReturnedGroup()
    {
        Centre c;
        c.rest.automatic.insert("GET /conversations/dm-1", ApiReply::success(summary("dm-1", "direct", {"me", "kaan"})));
        c.rest.automatic.insert("GET /conversations/dm-1/messages", ApiReply::success(emptyPage()));
        c.rest.automatic.insert("GET /conversations/g-1", ApiReply::success(summary("g-1", "group", {"me", "kaan", "ann"})));
        c.rest.automatic.insert("GET /conversations/g-1/messages", ApiReply::success(emptyPage()));
        c.rest.automatic.insert("POST /notifications/read", ApiReply::success(QJsonValue()));
        c.navigation.setSelectedConversationId(QStringLiteral("dm-1"));
        // addPeople needs the direct conversation's summary to be stored first, so the test waits
        // for it.
        QTRY_VERIFY(c.conversations.summaries().contains("dm-1"));
        // The group name passed is only blanks.
        c.centre.addPeople({"ann"}, "  ");
        QVERIFY(c.centre.submitting());
        const qsizetype add = c.rest.requests.size() - 1;
        // The add request goes to the direct conversation's members path, and submitting stays
        // true until it is answered.
        QCOMPARE(c.rest.paths().last(), QStringLiteral("POST /conversations/dm-1/members"));
        // A blank name is not sent.
        QVERIFY(!c.rest.requests.at(add)->request.body->toObject().contains("name"));
        // The reply is a different, group conversation.
        c.rest.answerJson(add, summary("g-1", "group", {"me", "kaan", "ann"}));
        QCOMPARE(c.navigation.selectedConversationId().value_or(QString()), QStringLiteral("g-1"));
        QCOMPARE(c.centre.conversationId(), QStringLiteral("g-1"));
        QVERIFY(c.centre.isGroup());
        // Only the group remains joined; the direct conversation was left through the leave
        // callback.
        QCOMPARE(c.joined, QStringList{"g-1"});
    }

    void typingIsSentAtMostEveryTwoSeconds()
    {
        Centre c;
        c.rest.automatic.insert("GET /conversations/g-1", ApiReply::success(summary("g-1", "group", {"me", "ann"})));
        c.rest.automatic.insert("GET /conversations/g-1/messages", ApiReply::success(emptyPage()));
        c.rest.automatic.insert("POST /notifications/read", ApiReply::success(QJsonValue()));
        c.navigation.setSelectedConversationId(QStringLiteral("g-1"));
        // Three edits in quick succession, the last only blanks, lead to a single notice for the
        // open conversation.
        c.centre.textEdited("h");
        c.centre.textEdited("he");
        c.centre.textEdited("   ");
        QCOMPARE(c.typing, QStringList{"g-1"});
    }

    // The answer for a conversation that is no longer open is not stored.
    void loadsForAClosedConversationAreDropped()
    {
        Centre c;
        c.rest.automatic.insert("POST /notifications/read", ApiReply::success(QJsonValue()));
        c.navigation.setSelectedConversationId(QStringLiteral("a"));
        // Selecting b straight after a leaves a's summary and message-page requests open, to be
        // answered only after a is no longer selected.
        c.navigation.setSelectedConversationId(QStringLiteral("b"));
        const QStringList paths = c.rest.paths();
        const qsizetype pageOfA = paths.indexOf("GET /conversations/a/messages");
        // indexOf looks for the exact string, so this finds the summary request and not the
        // messages path that starts the same way.
        const qsizetype summaryOfA = paths.indexOf("GET /conversations/a");
        c.rest.answerJson(summaryOfA, summary("a", "direct", {"me", "x"}));
        c.rest.answerJson(pageOfA, QJsonObject{{"messages", QJsonArray{message("a", "m", "late")}}, {"hasMore", false}});
        // The late answers store neither a's messages nor its summary.
        QVERIFY(c.conversations.messagesOf("a").isEmpty());
        QVERIFY(!c.conversations.summaries().contains("a"));
        // a's loading state is still cleared, so it does not stay loading.
        QVERIFY(!c.conversations.isLoading("a"));
        // b stays the active conversation.
        QCOMPARE(c.conversations.activeConversationId(), QStringLiteral("b"));
    }

    // Successful lookups are asked once; failed ones again on the next request.
    void inviteLookupsAreCachedOnlyWhenTheySucceed()
    {
        ScriptedTransport rest;
        WorkspaceStore workspace;
        // Cards are built with the scripted transport, a fresh workspace store and an empty third
        // dependency.
        InviteCards cards{InviteCardsDependencies{rest, workspace, {}}};
        cards.request("OK");
        // A use count equal to the maximum makes this invite used up.
        rest.answerJson(0, QJsonObject{{"serverId", "s"}, {"serverName", "S"}, {"maxUses", 2}, {"useCount", 2}});
        cards.request("OK");
        // Asking again for a code that succeeded is served from the cache without a new request.
        QCOMPARE(rest.requests.size(), 1);
        QCOMPARE(cards.cards().value("OK").toMap().value("statusKey").toString(),
                 QStringLiteral("social.inviteCard.maxUsesReached"));
        cards.request("BAD");
        // Request 1 is the lookup for the second code, and it is refused with 404.
        rest.fail(1, 404);
        QCOMPARE(cards.cards().value("BAD").toMap().value("state").toString(), QStringLiteral("unavailable"));
        cards.request("BAD");
        // The failed code is looked up again, making three requests in all.
        QCOMPARE(rest.requests.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestConversationCentre)
#include "test_conversation_centre.moc"
