/*
 * Drives message and reaction actions against a scripted transport that records each request and
 * lets the slot answer or fail it by index. Each slot then checks the stores, toasts and signals.
 * Fixture wires MessageActions and ReactionActions to one transport, a channel store seeded with
 * message m1 in c1, a conversation store and a toast store, with a launcher that records browser
 * addresses. Several slots assert before and after an answer, so local state is expected to change
 * only when the reply arrives. Further slots cover reaction details, the draft link preview's
 * debounce and the emoji picker's custom-emoji loading.
 */
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/chat/reaction_details.h"
#include "client/chat/draft_link_preview.h"
#include "client/chat/emoji_picker_model.h"
#include "client/host/host_protocol.h"
#include "client/i18n/translate.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/toast_store.h"
#include "scripted_transport.h"
#include "support/await_task.h"
#include "support/in_memory_host_services.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

// Resource path of message m1 in channel c1; the expected request lines are built from it.
const QString path = QStringLiteral("/channels/c1/messages/m1");

// A stored message with one unicode reaction counted 2 that the current user already gave, and a
// null pinnedAt, so it starts unpinned.
QJsonObject message(const QString &content = QStringLiteral("hello"))
{
    return QJsonObject{{"id", "m1"}, {"channelId", "c1"}, {"authorId", "u2"}, {"content", content},
                       {"createdAt", "2026-03-01T12:00:00.000Z"}, {"pinnedAt", QJsonValue()},
                       {"reactions", QJsonArray{QJsonObject{{"key", "👍"}, {"kind", "unicode"}, {"unicodeEmoji", "👍"},
                                                            {"count", 2}, {"reactedByCurrentUser", true}}}}};
}

// Returns an empty string when no toast was shown, so the cancelled download row can expect
// QString().
QString lastToast(const ToastStore &toasts)
{
    return toasts.toasts().isEmpty() ? QString() : toasts.toasts().last().toMap().value("message").toString();
}
QString translated(const char *key) { return i18n::translate(QString::fromLatin1(key)); }

// Members are built in declaration order, so the transport and stores exist before the actions
// that take references to them.
struct Fixture {
    ScriptedTransport rest;
    ChannelMessageStore messages;
    ConversationStore conversations;
    ToastStore toasts;
    QList<QUrl> browser;
    // There is no host, so downloads go to this launcher, which records each address.
    MessageActions actions{MessageActionsDependencies{rest, messages, toasts, nullptr, [this](const QUrl &url) {
                                                          browser << url;
                                                          return true;
                                                      }}};
    ReactionActions reactions{ReactionActionsDependencies{rest, messages, conversations, toasts}};

    Fixture() { messages.setMessages("c1", {message()}, false, "m1"); }
    // Dereferences the lookup without a check, so call it only while m1 is still in the channel
    // store.
    QJsonObject stored() const { return *messages.findMessage("c1", "m1"); }
    // Flattens the stored reactions into key:count strings, such as 👍:2 for the seeded one.
    QStringList reactionKeys() const
    {
        QStringList out;
        for (const QJsonValue &entry : stored().value("reactions").toArray())
            out << entry["key"].toString() + u':' + QString::number(entry["count"].toInt());
        return out;
    }
};

const QVariantMap channelScope{{"kind", "channel"}, {"channelId", "c1"}, {"serverId", "s1"}};

} // namespace

class TestMessageActions : public QObject {
    Q_OBJECT
private slots:
    // The first toggle marks m1 as running, and a second toggle while it runs sends nothing, so
    // only one PUT is recorded. An undefined answer still pins locally, emitting pinChanged once
    // and showing the pinned toast. The failed unpin (403) keeps pinnedAt, shows an error toast
    // and clears runningPins.
    void pinWithAnEmptyAnswerShowsTheBadgeAtOnce()
    {
        Fixture f;
        QSignalSpy pinChanged(&f.actions, &MessageActions::pinChanged);
        f.actions.togglePin("c1", "m1");
        QCOMPARE(f.actions.runningPins(), QStringList{"m1"});
        f.actions.togglePin("c1", "m1"); // disabled while running
        QCOMPARE(f.rest.paths(), QStringList{"PUT " + path + "/pin"});
        f.rest.answer(0, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        QVERIFY(!f.stored().value("pinnedAt").toString().isEmpty());
        QCOMPARE(pinChanged.count(), 1);
        QCOMPARE(lastToast(f.toasts), translated("chat.pinned"));

        f.actions.togglePin("c1", "m1");
        QCOMPARE(f.rest.paths().last(), "DELETE " + path + "/pin");
        f.rest.fail(1, 403, R"({"code":"nope","message":"no"})");
        QVERIFY(!f.stored().value("pinnedAt").toString().isEmpty());
        QCOMPARE(f.toasts.toasts().last().toMap().value("type").toString(), QStringLiteral("error"));
        QVERIFY(f.actions.runningPins().isEmpty());
    }

    // Content is trimmed before comparing: the padded hello equals the stored text, so nothing is
    // sent and editFinished reports success at once. The padded changed is sent trimmed. A 500
    // reports false and leaves the stored content, while a successful answer replaces the message,
    // editedAt included. The signal's second argument is the success flag.
    void editSendsOnlyChanges()
    {
        Fixture f;
        QSignalSpy finished(&f.actions, &MessageActions::editFinished);
        f.actions.edit("c1", "m1", QStringLiteral("  hello \n"));
        QCOMPARE(f.rest.requests.size(), 0);
        QCOMPARE(finished.takeFirst().at(1).toBool(), true);

        f.actions.edit("c1", "m1", QStringLiteral(" changed "));
        QCOMPARE(f.rest.requests.at(0)->request.body->toObject().value("content").toString(), QStringLiteral("changed"));
        f.rest.fail(0, 500);
        QCOMPARE(finished.takeFirst().at(1).toBool(), false); // stays in edit mode
        QCOMPARE(lastToast(f.toasts), translated("chat.editFailed"));
        QCOMPARE(f.stored().value("content").toString(), QStringLiteral("hello"));

        f.actions.edit("c1", "m1", QStringLiteral("changed"));
        QJsonObject answer = message(QStringLiteral("changed"));
        answer.insert("editedAt", "2026-03-01T12:05:00.000Z");
        f.rest.answerJson(1, answer);
        QCOMPARE(finished.takeFirst().at(1).toBool(), true);
        QCOMPARE(f.stored().value("editedAt").toString(), QStringLiteral("2026-03-01T12:05:00.000Z"));
    }

    // Each row maps the answer status to the toast key, whether the dialog closes and the
    // ReportOutcome. A 409 counts as finished with its own notice; only the other failure keeps
    // the dialog open.
    void reportingTwiceShowsTheNotice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("outcome");
        QTest::newRow("sent") << 204 << "chat.reportSent" << true << int(MessageActions::ReportOutcome::Sent);
        QTest::newRow("already reported") << 409 << "chat.reportAlreadySent" << true
                                          << int(MessageActions::ReportOutcome::AlreadySent);
        QTest::newRow("other failure") << 500 << "chat.reportFailed" << false
                                       << int(MessageActions::ReportOutcome::Failed);
    }
    void reportingTwiceShowsTheNotice()
    {
        QFETCH(int, status);
        QFETCH(QString, toastKey);
        QFETCH(bool, closes);
        QFETCH(int, outcome);
        Fixture f;
        QSignalSpy finished(&f.actions, &MessageActions::reportFinished);
        // reportSubmitting stays true until the request is answered, and the reason is sent
        // trimmed.
        auto task = f.actions.submitReport("c1", "m1", QStringLiteral("  spam  "));
        QVERIFY(f.actions.reportSubmitting());
        QCOMPARE(f.rest.requests.at(0)->request.body->toObject().value("reason").toString(), QStringLiteral("spam"));
        if (status == 204)
            f.rest.answer(0, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        else
            f.rest.fail(0, status);
        QVERIFY(!f.actions.reportSubmitting());
        QCOMPARE(finished.first().at(1).toBool(), closes);
        QCOMPARE(lastToast(f.toasts), i18n::translate(toastKey));
        // The task resolves to the same outcome the toast reflected, compared as an int.
        const auto result = mirvane::test::awaitTask(std::move(task), 100);
        QVERIFY(result);
        QCOMPARE(int(*result), outcome);
    }

    // A failed delete keeps the message and shows no toast; once the second attempt (request 1)
    // succeeds, the message is gone.
    void failedDeleteShowsNothing()
    {
        Fixture f;
        f.actions.remove("c1", "m1");
        f.rest.fail(0, 500);
        QVERIFY(f.messages.findMessage("c1", "m1"));
        QVERIFY(f.toasts.toasts().isEmpty());
        f.actions.remove("c1", "m1");
        f.rest.answer(1, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        QVERIFY(!f.messages.findMessage("c1", "m1"));
    }

    // The store is reset and reseeded with the same channel and message ids before the pin answer
    // arrives. The late success must leave the new copy unpinned and show no toast.
    void answerAfterSignOutWritesNothing()
    {
        Fixture f;
        f.actions.togglePin("c1", "m1");
        f.messages.reset();
        f.messages.setMessages("c1", {message()}, false, "m1"); // a new session with the same ids
        f.rest.answer(0, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        QVERIFY(f.stored().value("pinnedAt").isNull());
        QVERIFY(f.toasts.toasts().isEmpty());
    }

    // Outside the host the access URL is fetched first. Its url is handed to the launcher, a
    // started toast is shown, and the attachment leaves downloadingAttachments.
    void downloadOutsideTheHostGoesToTheBrowser()
    {
        Fixture f;
        f.actions.download("c1", "m1", "a1", "f.txt");
        QCOMPARE(f.actions.downloadingAttachments(), QStringList{"a1"});
        QCOMPARE(f.rest.paths(), QStringList{"GET " + path + "/attachments/a1/access-url"});
        f.rest.answerJson(0, QJsonObject{{"url", "http://127.0.0.1:1/f?sig=1"}});
        QCOMPARE(f.browser, QList<QUrl>{QUrl("http://127.0.0.1:1/f?sig=1")});
        QCOMPARE(lastToast(f.toasts), translated("chat.downloadStarted"));
        QVERIFY(f.actions.downloadingAttachments().isEmpty());
    }

    // Each row maps the host's reply to the expected toast: a path means saved, null means the
    // user cancelled and no toast appears, and the failure branch shows the save-failed toast.
    void downloadInsideTheHost_data()
    {
        QTest::addColumn<QJsonValue>("hostReply"); // a path, null (cancelled) or undefined (error)
        QTest::addColumn<QString>("toast");
        QTest::newRow("saved") << QJsonValue("/tmp/f.txt") << translated("chat.fileSaved");
        QTest::newRow("cancelled") << QJsonValue(QJsonValue::Null) << QString();
        QTest::newRow("host error") << QJsonValue(QJsonValue::Undefined) << translated("chat.fileSaveFailed");
    }
    void downloadInsideTheHost()
    {
        QFETCH(QJsonValue, hostReply);
        QFETCH(QString, toast);
        testing::InMemoryHostServices host;
        QJsonObject received;
        // The handler records its arguments, then either fails or returns the row's reply.
        host.commandBridge.setTaskHandler(QString(hostproto::downloadAttachmentToPath),
                                          [&](QJsonObject args) -> QCoro::Task<CommandResult> {
                                              received = args;
                                              if (hostReply.isUndefined())
                                                  co_return CommandResult::failure(QStringLiteral("Dosya indirilemedi."));
                                              co_return CommandResult::success(hostReply);
                                          });
        ScriptedTransport rest;
        ChannelMessageStore messages;
        ToastStore toasts;
        // With a host and an empty launcher, the access URL goes to the host command together with
        // the file name from the download call.
        MessageActions actions{MessageActionsDependencies{rest, messages, toasts, &host, {}}};
        actions.download("c1", "m1", "a1", "f.txt");
        rest.answerJson(0, QJsonObject{{"url", "http://127.0.0.1:1/f"}});
        QCOMPARE(received.value("url").toString(), QStringLiteral("http://127.0.0.1:1/f"));
        QCOMPARE(received.value("fileName").toString(), QStringLiteral("f.txt"));
        QCOMPARE(lastToast(toasts), toast);
    }

    // A new emoji sends a PUT and is reported as running until answered. The list stays unchanged
    // before the answer, and the empty answer appends the picked reaction with count 1 after the
    // existing one.
    void reactionWithoutAListInTheAnswerIsMerged()
    {
        Fixture f;
        f.reactions.pickUnicode(channelScope, "m1", QStringLiteral("🔥"));
        QCOMPARE(f.reactions.runningKey(), QStringLiteral("🔥"));
        QCOMPARE(f.rest.paths(), QStringList{"PUT " + path + "/reactions/me"});
        QCOMPARE(f.reactionKeys(), QStringList{"👍:2"}); // nothing changes before the answer
        f.rest.answer(0, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        QCOMPARE(f.reactionKeys(), (QStringList{"👍:2", "🔥:1"}));
        QCOMPARE(f.reactions.runningKey(), QString());

        // Picking one the user already reacted with removes it; the answer's list wins.
        f.reactions.pickUnicode(channelScope, "m1", QStringLiteral("👍"));
        QCOMPARE(f.rest.paths().last(), "DELETE " + path + "/reactions/me");
        // The removal carries the emoji in the DELETE body.
        QCOMPARE(f.rest.requests.last()->request.body->toObject().value("unicodeEmoji").toString(), QStringLiteral("👍"));
        // The answer's count of 7 replaces the local 2.
        f.rest.answerJson(1, QJsonObject{{"reactions", QJsonArray{QJsonObject{{"key", "👍"}, {"kind", "unicode"},
                                                                              {"unicodeEmoji", "👍"}, {"count", 7}}}}});
        QCOMPARE(f.reactionKeys(), QStringList{"👍:7"});
    }

    void failedReactionLeavesTheList()
    {
        Fixture f;
        // Toggling the seeded entry, which the current user already gave, fails with 500; the list
        // keeps 👍:2 and the apply-failed toast appears.
        f.reactions.toggle(channelScope, "m1", f.stored().value("reactions").toArray().first().toObject());
        f.rest.fail(0, 500);
        QCOMPARE(f.reactionKeys(), QStringList{"👍:2"});
        QCOMPARE(lastToast(f.toasts), translated("chat.reactionApplyFailed"));
    }

    // A conversation scope sends to the conversations path and updates only the conversation
    // store's copy, where the new reaction joins the existing one for a size of 2.
    void conversationScope()
    {
        Fixture f;
        QJsonObject inConversation = message();
        inConversation.remove("channelId");
        inConversation.insert("conversationId", "v1");
        f.conversations.appendMessage(inConversation);
        const QVariantMap scope{{"kind", "conversation"}, {"conversationId", "v1"}};
        f.reactions.pickUnicode(scope, "m1", QStringLiteral("🎉"));
        QCOMPARE(f.rest.paths(), QStringList{"PUT /conversations/v1/messages/m1/reactions/me"});
        f.rest.answer(0, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        QCOMPARE(f.conversations.findMessage("v1", "m1")->value("reactions").toArray().size(), 2);
        QCOMPARE(f.reactionKeys(), QStringList{"👍:2"}); // the channel copy is another store

        // No moderation removal in conversations.
        auto removal = f.reactions.removeUserReaction(reactions::ReactionScope::fromVariant(scope), "m1", "u9",
                                                      reactions::ReactionRequest{QStringLiteral("👍"), {}});
        // removeUserReaction in a conversation scope resolves to false, and the request count
        // stays at 1, so nothing is sent.
        QCOMPARE(mirvane::test::awaitTask(std::move(removal), 100), std::optional<bool>(false));
        QCOMPARE(f.rest.requests.size(), 1);
    }

    // Opening details fetches the users for one emoji, passing the emoji as a query value; the
    // rows come from the users listed under that key in the answer.
    void detailsListEveryUserAndModeratorsRemove()
    {
        Fixture f;
        ReactionDetails details(f.rest, f.reactions);
        const QJsonObject entry = f.stored().value("reactions").toArray().first().toObject();
        details.open(channelScope, "m1", entry);
        QVERIFY(details.loading());
        QCOMPARE(f.rest.paths(), QStringList{"GET " + path + "/reactions/details"});
        QCOMPARE(f.rest.query(0, "unicodeEmoji"), QStringLiteral("👍"));
        const QJsonArray users{QJsonObject{{"userId", "me"}, {"displayName", "Me"}, {"isCurrentUser", true}},
                               QJsonObject{{"userId", "u9"}, {"displayName", "Nine"}, {"isCurrentUser", false}}};
        f.rest.answerJson(0, QJsonObject{{"reactions", QJsonArray{QJsonObject{{"key", "👍"}, {"users", users}}}}});
        QCOMPARE(details.rowCount(), 2);
        QVERIFY(details.index(0).data(ReactionDetails::IsCurrentUserRole).toBool());

        // Removing another user's reaction sends a DELETE for that user. The answer's list updates
        // the store to count 1 and triggers a reload, and the reload's failure sets the details
        // error.
        details.removeUser("u9");
        QCOMPARE(f.rest.paths().last(), "DELETE " + path + "/reactions/users/u9");
        f.rest.answerJson(1, QJsonObject{{"reactions", QJsonArray{QJsonObject{{"key", "👍"}, {"kind", "unicode"},
                                                                              {"unicodeEmoji", "👍"}, {"count", 1}}}}});
        QCOMPARE(f.reactionKeys(), QStringList{"👍:1"});
        QCOMPARE(f.rest.paths().last(), "GET " + path + "/reactions/details"); // reloaded
        f.rest.fail(2, 500);
        QCOMPARE(details.error(), translated("chat.reactionUsersLoadFailed"));

        // clearAll deletes the message's reactions; its empty answer leaves no stored reactions
        // and closes the details.
        details.clearAll();
        QCOMPARE(f.rest.paths().last(), "DELETE " + path + "/reactions");
        f.rest.answer(3, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
        QCOMPARE(f.reactionKeys(), QStringList{});
        QVERIFY(!details.isOpen());
    }

    // Two drafts within the debounce window produce one request, for the later address;
    // QTRY_COMPARE waits for the timer. While that request runs, loading and showsCard are both
    // true.
    void draftPreviewIsDebouncedAndStaysDismissed()
    {
        ScriptedTransport rest;
        DraftLinkPreview draft(rest);
        draft.setDraft(QStringLiteral("see https://a.io"));
        draft.setDraft(QStringLiteral("see https://b.io")); // within 350 ms: only b is resolved
        QTRY_COMPARE(rest.requests.size(), 1);
        QCOMPARE(rest.requests.at(0)->request.body->toObject().value("url").toString(), QStringLiteral("https://b.io"));
        QVERIFY(draft.loading());
        QVERIFY(draft.showsCard());

        // A newer address while the request runs: its answer is ignored.
        draft.setDraft(QStringLiteral("see https://c.io"));
        QVERIFY(rest.requests.at(0)->request.cancel->isCancelled());
        rest.answerJson(0, QJsonObject{{"url", "https://b.io"}, {"title", "B"}});
        QVERIFY(!draft.preview());
        QTRY_COMPARE(rest.requests.size(), 2);
        rest.answerJson(1, QJsonObject{{"url", "https://c.io"}, {"title", "C"}});
        QCOMPARE(draft.preview()->value("title").toString(), QStringLiteral("C"));

        // Dismissed: editing elsewhere keeps it away; removing the link and pasting it again brings it back.
        draft.dismiss();
        QVERIFY(!draft.showsCard());
        draft.setDraft(QStringLiteral("see https://c.io and more"));
        draft.setDraft(QStringLiteral("https://d.io then https://c.io"));
        draft.setDraft(QStringLiteral("see https://c.io again"));
        QTest::qWait(DraftLinkPreview::debounceMs + 100);
        QCOMPARE(rest.requests.size(), 2); // d.io was replaced within 350 ms; c.io stays suppressed
        QVERIFY(draft.suppressed());
        draft.setDraft(QStringLiteral("no link"));
        draft.setDraft(QStringLiteral("https://c.io"));
        QTRY_COMPARE(rest.requests.size(), 3);
        QVERIFY(!draft.suppressed());

        // Slash-command mode asks for nothing and drops what runs.
        draft.setDraft(QStringLiteral("/cmd https://e.io"), true);
        QVERIFY(rest.requests.at(2)->request.cancel->isCancelled());
        QTest::qWait(DraftLinkPreview::debounceMs + 100);
        QCOMPARE(rest.requests.size(), 3);
    }

    // The picker starts with 48 built-in rows. Without a source, opened() asks for nothing; with
    // one, repeated opens fetch once, and the custom row is appended at index 48 with the source
    // server's name in its title. Changing the source drops the custom rows and fetches from the
    // user endpoint on the next open. A failure leaves no custom rows and turns loading off.
    void pickerLoadsCustomEmojiOncePerSource()
    {
        ScriptedTransport rest;
        EmojiPickerModel picker(rest);
        QCOMPARE(picker.rowCount(), 48);
        picker.opened();
        QCOMPARE(rest.requests.size(), 0); // no source, no custom section
        picker.setSource("s1");
        picker.opened();
        picker.opened();
        QCOMPARE(rest.paths(), QStringList{"GET /servers/s1/emojis"});
        QVERIFY(picker.customLoading());
        rest.answerJson(0, QJsonArray{QJsonObject{{"id", "e1"}, {"name", "party"}, {"imageUrl", "https://x/p.png"},
                                                  {"isExternal", true}, {"sourceServerName", "Other"}}});
        QCOMPARE(picker.rowCount(), 49);
        QCOMPARE(picker.index(48).data(EmojiPickerModel::TitleRole).toString(), QStringLiteral("party • Other"));
        picker.opened();
        QCOMPARE(rest.requests.size(), 1);
        picker.setSource("global");
        QCOMPARE(picker.rowCount(), 48);
        picker.opened();
        QCOMPARE(rest.paths().last(), QStringLiteral("GET /users/me/emojis"));
        rest.fail(1, 500);
        QCOMPARE(picker.customCount(), 0);
        QVERIFY(!picker.customLoading());
    }
};

// QTEST_MAIN creates a full application for the model and signal tests.
QTEST_MAIN(TestMessageActions)
#include "test_message_actions.moc"
