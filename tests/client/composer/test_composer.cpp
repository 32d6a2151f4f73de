// The composer's send flow and its state: commands, uploads one after another with keys
// kept for the next try, failures restoring the draft, the reply bar, typing and keys.
#include "client/composer/composer.h"
#include "client/i18n/translate.h"
#include "client/state/channel_message_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "client/chat/scripted_transport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using testing::ScriptedTransport;

namespace {

// The mentionable member's user id. An encoded mention is this id wrapped as "<@" and ">".
const QString ada = QStringLiteral("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
// Requests are compared as "METHOD path", the form ScriptedTransport::paths reports.
const QString sendPath = QStringLiteral("POST /channels/c1/messages");
const QString sessionPath = QStringLiteral("POST /channels/c1/messages/attachments/upload-session");
const QString commandPath = QStringLiteral("POST /channels/c1/interactions/commands");

// A slash command owned by a bot. The fixture registers "ban" twice under different bots so that
// the name alone is ambiguous.
QJsonObject command(const QString &id, const QString &name, const QString &bot = QStringLiteral("Bot"))
{
    return QJsonObject{{"id", id}, {"name", name}, {"description", "d"}, {"botDisplayName", bot}, {"options", QJsonArray{}}};
}

// The answer to an upload-session request. Its objectKey is what the message later sends for the
// attachment. The failure test shows that an answer without fields makes that attachment fail.
QJsonObject uploadSession(const QString &key)
{
    return QJsonObject{{"uploadUrl", "http://storage/b"}, {"objectKey", key}, {"publicUrl", "http://storage/b/" + key},
                       {"fields", QJsonObject{{"key", key}}}};
}

// Message text of the newest toast, or empty when there is none.
QString lastToast(const ToastStore &toasts)
{
    return toasts.toasts().isEmpty() ? QString() : toasts.toasts().last().toMap().value("message").toString();
}
// Resolves a key in the en-US language that initTestCase pins.
QString translated(const char *key) { return i18n::translate(QString::fromLatin1(key)); }

// Wires a Composer to a scripted REST transport and real stores. The current user is always "me".
// The typing callback records channel ids, and the upload callback records file names and returns
// an error text for names in failingUploads, with nullopt meaning success. The composer is
// declared last, so it is constructed after every member its references and lambdas use.
struct Fixture {
    ScriptedTransport rest;
    WorkspaceStore workspace;
    ChannelMessageStore messages;
    HubStatusStore hubStatus;
    ToastStore toasts;
    QStringList typed;
    QStringList uploads;        // file names, in the order they were stored
    QStringList failingUploads; // these fail
    QTemporaryDir dir;
    Composer composer{ComposerDependencies{
        rest, workspace, messages, hubStatus, toasts, [] { return QStringLiteral("me"); },
        [this](const QString &channelId) { typed << channelId; },
        [this](UploadSession, QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
            // The name is recorded before the failure check, so a failed upload is counted too, as
            // the retry test relies on.
            uploads << fileName;
            if (failingUploads.contains(fileName))
                co_return QStringLiteral("Dosya yüklenemedi (500).");
            co_return std::nullopt;
        }}};

    // One active server with one mentionable member and three commands. The channel is set last,
    // after its server's data exists.
    Fixture()
    {
        workspace.setServers({QJsonObject{{"id", "s1"}, {"name", "S"}}});
        workspace.setActiveServer("s1");
        workspace.setMembers("s1", {QJsonObject{{"userId", ada}, {"displayName", "Ada"}, {"username", "ada"},
                                                {"mentionsEnabled", true}}});
        workspace.setCommands("s1", {command("p", "poll"), command("b1", "ban", "One"), command("b2", "ban", "Two")});
        composer.setChannelId("c1");
    }
    // The caret is always placed at the end of the new text.
    void type(const QString &text) { composer.setValue(text, int(text.size())); }
    // Writes size bytes of 'x' into the temporary directory and returns the path. The file stays
    // on disk for the upload to read.
    QString file(const QString &name, int size = 10)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'x'));
        return f.fileName();
    }
    void attach(const QStringList &names)
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(file(name));
        composer.addFiles(urls);
    }
    // One "name:status" string per attachment row, in row order.
    QStringList statuses() const
    {
        QStringList out;
        for (const QJsonObject &row : composer.attachments()->records())
            out << row.value("name").toString() + u':' + row.value("status").toString();
        return out;
    }
    // JSON body of the request at index, or an empty object when that request has none.
    QJsonObject body(qsizetype index) const { return rest.requests.at(index)->request.body.value_or(QJsonValue()).toObject(); }
};

} // namespace

class TestComposer : public QObject {
    Q_OBJECT
private slots:
    // Pins the language so translated keys and the English typing line stay stable.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    // "/ban" matches two commands, so sending the typed text only shows the ambiguous toast and
    // issues no request.
    void ambiguousCommandRunsOnlyWhenChosen()
    {
        Fixture f;
        f.type("/ban someone");
        f.composer.send();
        QCOMPARE(lastToast(f.toasts), translated("chat.command.ambiguous"));
        QVERIFY(f.rest.requests.isEmpty());

        // Choosing from the list: "/b" suggests ban (One), ban (Two), then others.
        f.type("/b");
        QVERIFY(f.composer.slashOpen());
        // Down moves the highlight from the first "ban" to the second, and Tab applies it as "/ban
        // ".
        QVERIFY(f.composer.handleKey(Qt::Key_Down, 0));
        QVERIFY(f.composer.handleKey(Qt::Key_Tab, 0));
        QCOMPARE(f.composer.text(), QStringLiteral("/ban "));
        // Retyping after the choice keeps the chosen command, so id b2 is sent along with the raw
        // input.
        f.type("/ban someone");
        f.composer.send();
        QCOMPARE(f.rest.paths(), QStringList({commandPath}));
        QCOMPARE(f.body(0).value("commandId").toString(), QStringLiteral("b2"));
        QCOMPARE(f.body(0).value("rawInput").toString(), QStringLiteral("/ban someone"));
        // The draft is cleared only once the command request is answered.
        f.rest.answerJson(0, QJsonObject{});
        QCOMPARE(f.composer.text(), QString());
    }

    // With a reply target set, a known command is refused with the attachmentsUnsupported toast
    // and nothing is sent. An unknown command name goes out as an ordinary message that keeps the
    // reply id, and the reply is cleared after the answer.
    void commandsRefuseRepliesAndUnknownNamesGoAsMessages()
    {
        Fixture f;
        f.messages.setReplyTarget("c1", QJsonObject{{"id", "m9"}, {"channelId", "c1"}, {"content", "hi"}});
        f.type("/poll what?");
        f.composer.send();
        QCOMPARE(lastToast(f.toasts), translated("chat.command.attachmentsUnsupported"));
        QVERIFY(f.rest.requests.isEmpty());

        f.type("/nothing here");
        f.composer.send();
        QCOMPARE(f.rest.paths(), QStringList({sendPath}));
        QCOMPARE(f.body(0).value("content").toString(), QStringLiteral("/nothing here"));
        QCOMPARE(f.body(0).value("replyToMessageId").toString(), QStringLiteral("m9"));
        f.rest.answerJson(0, QJsonObject{});
        QVERIFY(!f.composer.hasReply());
    }

    // Whitespace-only text with an attachment still sends. The upload session comes first, with
    // the content type taken from the file and the size in bytes. The message follows with empty
    // content and the key and file name, and the attachments are cleared after its answer.
    void spacesWithAnAttachmentSendEmptyContent()
    {
        Fixture f;
        f.attach({"a.txt"});
        f.type("   ");
        f.composer.send();
        QCOMPARE(f.rest.paths(), QStringList({sessionPath}));
        QCOMPARE(f.body(0).value("contentType").toString(), QStringLiteral("text/plain"));
        QCOMPARE(f.body(0).value("size").toInt(), 10);
        // The upload callback runs between the session answer and the send, without any transport
        // request of its own.
        f.rest.answerJson(0, uploadSession("k1"));
        QCOMPARE(f.rest.paths().last(), sendPath);
        QCOMPARE(f.body(1).value("content").toString(), QString());
        QCOMPARE(f.body(1).value("attachments").toArray().first().toObject(),
                 QJsonObject({{"objectKey", "k1"}, {"fileName", "a.txt"}}));
        f.rest.answerJson(1, QJsonObject{});
        QCOMPARE(f.composer.attachmentCount(), 0);
    }

    // A failed second upload keeps the first key; the next send uploads only the second.
    void retryReusesUploadedKeys()
    {
        Fixture f;
        f.attach({"one.txt", "two.txt"});
        f.failingUploads << "two.txt";
        f.type("hi @ad");
        // Applying the first suggestion replaces "@ad" with the member's label and a trailing
        // space.
        f.composer.applyMentionSuggestion(0);
        QCOMPARE(f.composer.text(), QStringLiteral("hi @Ada "));
        f.composer.send();
        // Sending stays true while the session requests wait for answers.
        QVERIFY(f.composer.sending());
        f.rest.answerJson(0, uploadSession("k1"));
        f.rest.answerJson(1, uploadSession("k2"));
        QCOMPARE(f.uploads, QStringList({"one.txt", "two.txt"}));
        // The first upload succeeded and the second failed, so only the second shows an error and
        // no message request is made.
        QCOMPARE(f.statuses(), QStringList({"one.txt:uploaded", "two.txt:error"}));
        QCOMPARE(lastToast(f.toasts), translated("chat.uploadFailed"));
        QVERIFY(!f.composer.sending());
        QCOMPARE(f.rest.paths(), QStringList({sessionPath, sessionPath}));
        // The draft is back with its label.
        QCOMPARE(f.composer.text(), QStringLiteral("hi @Ada"));
        QCOMPARE(f.composer.encoded(), "hi <@" + ada + ">");

        f.failingUploads.clear();
        // The retry requests a session only for the failed file, at index 2. The message at index
        // 3 reuses k1 for the first file.
        f.composer.send();
        f.rest.answerJson(2, uploadSession("k3"));
        QCOMPARE(f.uploads, QStringList({"one.txt", "two.txt", "two.txt"}));
        QCOMPARE(f.rest.paths().size(), 4);
        const QJsonArray sent = f.body(3).value("attachments").toArray();
        QCOMPARE(sent.at(0).toObject().value("objectKey").toString(), QStringLiteral("k1"));
        QCOMPARE(sent.at(1).toObject().value("objectKey").toString(), QStringLiteral("k3"));
        QCOMPARE(f.body(3).value("content").toString(), "hi <@" + ada + ">");
    }

    void failuresKeepTheDraftAndShowTheirText()
    {
        Fixture f;
        f.attach({"gone.txt"});
        // The file is deleted after it is attached, so its upload has nothing to read.
        QFile::remove(f.dir.filePath("gone.txt"));
        f.type("hello");
        // An upload session answer without its fields is a failure of that attachment.
        f.composer.send();
        // The session answer lacks fields, so the attachment fails and no message is sent.
        f.rest.answerJson(0, QJsonObject{{"objectKey", "k"}});
        QCOMPARE(f.statuses(), QStringList({"gone.txt:error"}));
        QCOMPARE(f.rest.paths().size(), 1);
        // Removing the failed attachment by its row id lets the next send go out as text only.
        f.composer.removeAttachment(f.composer.attachments()->records().first().value("id").toString());

        f.composer.send();
        // An HTTP 500 on the message request shows the sendFailed toast and restores the text.
        f.rest.fail(1, 500);
        QCOMPARE(lastToast(f.toasts), translated("chat.sendFailed"));
        QCOMPARE(f.composer.text(), QStringLiteral("hello"));
    }

    void refusesFilesOverTheLimits()
    {
        Fixture f;
        // Seven files against a cap of five: five are kept and the other two are refused with one
        // toast. canAttach turns false at the cap.
        f.attach({"1", "2", "3", "4", "5", "6", "7"});
        QCOMPARE(f.composer.attachmentCount(), 5);
        QVERIFY(!f.composer.canAttach());
        // The toast text is compared literally, not through translation, and carries the count of
        // refused files and the per-file limit.
        QCOMPARE(lastToast(f.toasts), QStringLiteral("2 dosya eklenemedi. Dosya başına sınır 25 MB."));
        // A file that does not exist is refused as well, and the toast takes its wording for a
        // single file.
        f.composer.addFiles({QUrl::fromLocalFile(f.dir.filePath("missing"))});
        QCOMPARE(lastToast(f.toasts), QStringLiteral("Bir dosya eklenemedi. Dosya başına sınır 25 MB."));
        // Another channel clears them; the draft stays.
        f.type("kept");
        // Switching channel clears the attachments but keeps the draft text.
        f.composer.setChannelId("c2");
        QCOMPARE(f.composer.attachmentCount(), 0);
        QCOMPARE(f.composer.text(), QStringLiteral("kept"));
    }

    void typingIsThrottledAndNamed()
    {
        Fixture f;
        // Four edits, one of them emptying the text, produce a single typing notice. The empty
        // edit does not reset the throttle.
        f.type("h");
        f.type("he");
        f.type("");
        f.type("hel");
        QCOMPARE(f.typed, QStringList({"c1"}));
        // Waits up to 100 ms to show that no delayed second notice arrives.
        QTRY_COMPARE_WITH_TIMEOUT(f.typed.size(), 1, 100);

        QCOMPARE(f.composer.typingLine(), QString());
        // One typist is named, two are joined with "and", and three or more are given as a count.
        f.hubStatus.setTyping("c1", QJsonObject{{"userId", "u1"}, {"displayName", "Ada"}});
        QCOMPARE(f.composer.typingLine(), QStringLiteral("Ada is typing..."));
        f.hubStatus.setTyping("c1", QJsonObject{{"userId", "u2"}, {"displayName", "Bob"}});
        QCOMPARE(f.composer.typingLine(), QStringLiteral("Ada and Bob are typing..."));
        f.hubStatus.setTyping("c1", QJsonObject{{"userId", "u3"}, {"displayName", "Cem"}});
        QCOMPARE(f.composer.typingLine(), QStringLiteral("3 people are typing..."));
    }

    void keysGoToSuggestionsFirst()
    {
        Fixture f;
        // A bare "@" opens nothing, because there is no query to match users and the server has no
        // mentionable roles.
        f.type("@");
        QVERIFY(!f.composer.mentionOpen()); // no mentionable roles, no users without a query
        f.type("@a");
        QVERIFY(f.composer.mentionOpen());
        // Escape is consumed while the list is open and closes it.
        QVERIFY(f.composer.handleKey(Qt::Key_Escape, 0));
        QVERIFY(!f.composer.mentionOpen());
        // Shift+Enter is the input's own line break; Enter sends.
        QVERIFY(!f.composer.handleKey(Qt::Key_Return, Qt::ShiftModifier));
        QVERIFY(f.composer.handleKey(Qt::Key_Return, 0));
        QCOMPARE(f.rest.paths(), QStringList({sendPath}));
    }

    // The inline edit of a message runs on the composer's editor: stored tokens come back as
    // labels, "@" offers candidates with the same keys, and saving puts the tokens back.
    void inlineEditRoundTrip()
    {
        Fixture f;
        // An editor built from the active server's sources, the same way the composer's is.
        MentionEditor edit(MentionEditor::activeServerSources(f.workspace, [] { return QStringLiteral("me"); }));
        // An unknown user's token shows the fallback label but encodes back to the same token.
        const QString gone = QStringLiteral("<@ffffffff-ffff-ffff-ffff-ffffffffffff>");
        const QString stored = "hey <@" + ada + "> and " + gone;
        edit.reset(stored);
        const QString fallback = u'@' + translated("mentions.labelFallback");
        QCOMPARE(edit.text(), "hey @Ada and " + fallback);
        QCOMPARE(edit.encoded(), stored);

        QString typed = edit.text() + QStringLiteral(" @a");
        edit.setValue(typed, int(typed.size()));
        QVERIFY(edit.suggestionsOpen());
        // handleKey reports what it did, and "taken" means the suggestion list used the key.
        QCOMPARE(edit.handleKey(Qt::Key_Down, 0), QStringLiteral("taken"));
        // With a single candidate, Down wraps back onto index 0.
        QCOMPARE(edit.highlighted(), 0); // one entry: wraps onto itself
        QCOMPARE(edit.handleKey(Qt::Key_Tab, 0), QStringLiteral("taken"));
        QCOMPARE(edit.text(), "hey @Ada and " + fallback + " @Ada ");
        // After a suggestion is applied, the caret sits at the end of the inserted label.
        QCOMPARE(edit.caret(), edit.text().size());
        // With no list open, Return means submit and Shift+Return is left to the input.
        QCOMPARE(edit.handleKey(Qt::Key_Return, 0), QStringLiteral("submit"));
        QCOMPARE(edit.handleKey(Qt::Key_Return, Qt::ShiftModifier), QStringLiteral("ignored"));
        QCOMPARE(edit.encoded(), stored + " <@" + ada + "> ");

        // A letter deleted inside the first label: that one is sent as typed, the rest stay.
        QString cut = edit.text();
        // Index 5 is the first letter of the first label. Cutting it breaks that label into plain
        // text, while the fallback label and the new one keep their tokens.
        cut.remove(5, 1);
        edit.setValue(cut, 5);
        QCOMPARE(edit.encoded(), "hey @da and " + gone + " <@" + ada + "> ");

        // The member list changing does not touch the text being edited.
        f.workspace.setMembers("s1", {});
        QCOMPARE(edit.text(), cut);

        // Escape closes open suggestions (and ends an inline edit); with none open it cancels.
        f.workspace.setMembers("s1", {QJsonObject{{"userId", ada}, {"displayName", "Ada"}, {"username", "ada"},
                                                  {"mentionsEnabled", true}}});
        typed = cut + QStringLiteral("@a");
        edit.setValue(typed, int(typed.size()));
        QVERIFY(edit.suggestionsOpen());
        QCOMPARE(edit.handleKey(Qt::Key_Escape, 0), QStringLiteral("dismissed"));
        QVERIFY(!edit.suggestionsOpen());
        // With nothing open, Escape asks to cancel the edit.
        QCOMPARE(edit.handleKey(Qt::Key_Escape, 0), QStringLiteral("cancel"));
    }

    // Keys typed away from an "@" leave the candidates and the suggestion list alone; they
    // are worked out again only when the query or the members change.
    void candidatesFollowTheQueryOnly()
    {
        Fixture f;
        int lookups = 0;
        MentionEditor::Sources sources = MentionEditor::activeServerSources(f.workspace, [] { return QStringLiteral("me"); });
        const auto candidates = sources.candidates;
        // Wraps the candidate source to count how often candidates are looked up.
        sources.candidates = [&] {
            ++lookups;
            return candidates();
        };
        MentionEditor edit(sources);
        QSignalSpy changes(&edit, &MentionEditor::suggestionsChanged);
        QString text = QStringLiteral("long draft ").repeated(300);
        // Twenty inserts far from any "@" in a text of about 3300 characters cause no lookup and
        // no suggestionsChanged signal.
        for (int i = 0; i < 20; ++i) {
            text.insert(100, u'x');
            edit.setValue(text, 101);
        }
        QCOMPARE(lookups, 0);
        QCOMPARE(changes.count(), 0);

        text += QStringLiteral("@a");
        edit.setValue(text, int(text.size()));
        // Typing "@a" at the end starts one lookup.
        QCOMPARE(lookups, 1);
        QVERIFY(edit.suggestionsOpen());
        // An edit before the "@" moves the trigger but keeps its query.
        text.insert(0, u'y');
        // An insert before the trigger shifts its position but keeps its query, so no new lookup
        // happens.
        edit.setValue(text, int(text.size()));
        QCOMPARE(lookups, 1);
        QVERIFY(edit.suggestionsOpen());
        f.workspace.setMembers("s1", {});
        // sourcesChanged forces a fresh lookup, and with no members left the list closes.
        edit.sourcesChanged();
        QCOMPARE(lookups, 2);
        QVERIFY(!edit.suggestionsOpen());
    }

    void replyBarPreview()
    {
        Fixture f;
        const QString longText = QString(" word\n").repeated(30);
        // The content starts with a member token followed by thirty repeated " word" lines.
        f.messages.setReplyTarget("c1", QJsonObject{{"id", "m1"}, {"authorDisplayName", "Bob"},
                                                    {"content", "<@" + ada + ">" + longText}});
        QCOMPARE(f.composer.replyAuthor(), QStringLiteral("Bob"));
        // The preview resolves the token to the member's label, collapses the line breaks and
        // stops at 80 characters.
        QCOMPARE(f.composer.replyPreview().size(), 80);
        QVERIFY(f.composer.replyPreview().startsWith("@Ada word word"));
        f.messages.setReplyTarget("c1", QJsonObject{{"id", "m2"}, {"content", ""},
                                                    {"attachments", QJsonArray{QJsonObject{{"fileName", "a"}},
                                                                               QJsonObject{{"fileName", "b"}}}}});
        // With empty content, the preview falls back to a count of the attached files.
        QCOMPARE(f.composer.replyPreview(), QStringLiteral("2 files"));
        f.composer.clearReply();
        QVERIFY(!f.composer.hasReply());
    }
};

// QTEST_MAIN runs every private slot, and the moc include is needed for the Q_OBJECT class
// declared here.
QTEST_MAIN(TestComposer)
#include "test_composer.moc"
