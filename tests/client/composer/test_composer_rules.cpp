// The composer's pure rules: slash commands, "@" suggestions, attachment limits and the
// upload session answer.
#include "client/api/presigned_upload.h"
#include "client/composer/attachment_rules.h"
#include "client/composer/mention_suggestions.h"
#include "client/composer/slash_commands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace mirvane;

namespace {

// Builds a command object in the shape the slash-command functions read. The bot display name
// defaults to "Bot".
QJsonObject command(const QString &id, const QString &name, const QString &description = {},
                    const QString &bot = QStringLiteral("Bot"), QJsonArray options = {})
{
    return QJsonObject{{"id", id}, {"name", name}, {"description", description}, {"botDisplayName", bot},
                       {"options", options}};
}

QStringList names(const QList<QJsonObject> &commands)
{
    QStringList out;
    for (const QJsonObject &c : commands)
        out << c.value("name").toString();
    return out;
}

// Fixed ids let the encoded mention text be compared literally.
const QString ada = QStringLiteral("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
const QString bob = QStringLiteral("bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb");
const QString mods = QStringLiteral("cccccccc-cccc-cccc-cccc-cccccccccccc");

QJsonObject member(const QString &id, const QString &name, const QString &username, bool mentions = true,
                   const QString &nickname = {})
{
    // mentionsEnabled defaults to true. The nickname key is only present when one is given.
    QJsonObject m{{"userId", id}, {"displayName", name}, {"username", username}, {"mentionsEnabled", mentions}};
    if (!nickname.isEmpty())
        m.insert("nickname", nickname);
    return m;
}

QJsonObject role(const QString &id, const QString &name, int position, bool mentionable = true, bool isDefault = false)
{
    return QJsonObject{{"id", id}, {"name", name}, {"position", position}, {"mentionable", mentionable},
                       {"isSystemDefault", isDefault}, {"colorHex", "#ff0000"}};
}

// Adam has the id "me", which is ownUserId, and Adele has mentions off, so neither may be offered.
// Among the roles, Quiet is not mentionable, everyone is the system default, and Mods and Alpha
// share position 5.
mentions::CandidateSource source()
{
    mentions::CandidateSource s;
    s.members = {member(ada, "Ada", "ada"), member(bob, "Bob", "bobby"), member("me", "Adam", "adam"),
                 member("dd000000-0000-0000-0000-000000000000", "Adele", "adele", false)};
    s.roles = {role(mods, "Mods", 5), role("r-low", "Admins", 1), role("r-quiet", "Quiet", 9, false),
               role("r-everyone", "everyone", 0, true, true), role("r-top", "Alpha", 5)};
    s.ownUserId = "me";
    s.roleSecondaryLabel = "Role";
    s.language = i18n::Language::En;
    return s;
}

QStringList labels(const QList<mentions::MentionCandidate> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.label;
    return out;
}

} // namespace

class TestComposerRules : public QObject {
    Q_OBJECT
private slots:
    void parsesTheCommandOfADraft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arguments");
        // A command needs "/" as the first non-blank character followed directly by the name. The
        // name is lowercased and the arguments are trimmed. A space right after the slash, as in
        // "/ poll", gives no command.
        QTest::newRow("plain text") << "hello /poll" << "" << "";
        QTest::newRow("slash only") << "/" << "" << "";
        QTest::newRow("name") << "/Poll" << "poll" << "";
        QTest::newRow("leading blanks and arguments") << "  /poll  what now? " << "poll" << "what now?";
        QTest::newRow("slash then space") << "/ poll" << "" << "";
    }
    void parsesTheCommandOfADraft()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, arguments);
        const auto parsed = commands::parseCommand(text);
        // A command is expected exactly when the row names one.
        QCOMPARE(parsed.has_value(), !name.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->name, name);
            QCOMPARE(parsed->arguments, arguments);
        }
    }

    void suggestionsOpenOnlyInTheCommandWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("query");
        // The query is the text from the slash to the caret, lowercased. For example, caret 3 in
        // "/PoLl x" gives "po". A caret in the arguments or before the slash closes suggestions.
        QTest::newRow("after the slash") << "/" << 1 << true << "";
        QTest::newRow("inside the word") << "/PoLl x" << 3 << true << "po";
        QTest::newRow("at the word's end") << "/poll x" << 5 << true << "poll";
        QTest::newRow("in the arguments") << "/poll x" << 7 << false << "";
        QTest::newRow("before the slash") << " /poll" << 0 << false << "";
        QTest::newRow("not a command") << "poll" << 2 << false << "";
    }
    void suggestionsOpenOnlyInTheCommandWord()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, open);
        QFETCH(QString, query);
        const auto word = commands::commandWordAt(text, caret);
        QCOMPARE(word.has_value(), open);
        if (word)
            QCOMPARE(word->query, query);
    }

    void ordersSuggestions()
    {
        // For "po", poll comes first because its name starts with the query. Apple and report
        // follow by name; apple matches only through its bot name "Pony bot". Zap matches nothing
        // and is dropped.
        const QList<QJsonObject> all{command("1", "report", "Report a post"), command("2", "poll", "Ask"),
                                     command("3", "zap", "nothing"), command("4", "apple", "x", "Pony bot")};
        // Names that start with the query first, then the rest by name.
        QCOMPARE(names(commands::suggestCommands(all, "po", i18n::Language::En)),
                 QStringList({"poll", "apple", "report"}));
        QCOMPARE(names(commands::suggestCommands(all, "", i18n::Language::En)),
                 QStringList({"apple", "poll", "report", "zap"}));
        // Same name: by bot display name; never more than eight.
        QList<QJsonObject> many;
        // Ten "ban" commands are added with bot names "Bot 9" down to "Bot 0". The result is
        // sorted by bot name and cut to eight, so "Bot 0" leads even though it was added last.
        for (int i = 0; i < 10; ++i)
            many << command(QString::number(i), "ban", {}, QStringLiteral("Bot %1").arg(9 - i));
        const auto limited = commands::suggestCommands(many, "ban", i18n::Language::En);
        QCOMPARE(limited.size(), 8);
        QCOMPARE(limited.first().value("botDisplayName").toString(), QStringLiteral("Bot 0"));
    }

    void resolvesAmbiguousNamesOnlyByChoice()
    {
        // Two commands share "ban", so it only resolves with an explicit choice id. Names match
        // case-insensitively, so "/KICK" finds kick. The choice "b" is ignored under "/kick"
        // because its name no longer matches the typed one.
        const QList<QJsonObject> all{command("a", "ban"), command("b", "ban"), command("c", "kick")};
        QVERIFY(!commands::resolveCommand(all, "/ban x", {}));
        QCOMPARE(commands::resolveCommand(all, "/ban x", "b")->value("id").toString(), QStringLiteral("b"));
        QCOMPARE(commands::resolveCommand(all, "/KICK", {})->value("id").toString(), QStringLiteral("c"));
        // A choice whose name was edited away no longer counts.
        QCOMPARE(commands::resolveCommand(all, "/kick", "b")->value("id").toString(), QStringLiteral("c"));
        QVERIFY(!commands::resolveCommand(all, "/nothing", {}));
    }

    void writesSyntaxAndAppliesAChoice()
    {
        const QJsonArray options{QJsonObject{{"name", "question"}, {"required", true}},
                                 QJsonObject{{"name", "choices"}, {"required", false}}};
        // Required options are shown in angle brackets and optional ones in square brackets.
        QCOMPARE(commands::commandSyntax(command("1", "poll", {}, "Bot", options)),
                 QStringLiteral("/poll <question> [choices]"));

        struct Case {
            QString text;
            int caret;
            QString result;
            int resultCaret;
        };
        // The whole command word is replaced, including characters after the caret ("/powhat"
        // becomes "/poll "). A separating space is added only when none follows. The caret lands
        // after that space: "  /p x" at caret 4 gives "  /poll x" with caret 2 + 5 + 1 = 8.
        const QList<Case> cases{
            {"/po", 3, "/poll ", 6},
            {"/po what", 3, "/poll what", 6},
            {"/powhat", 3, "/poll ", 6},
            {"  /p x", 4, "  /poll x", 8},
        };
        for (const Case &c : cases) {
            const auto word = commands::commandWordAt(c.text, c.caret);
            QVERIFY2(word, qPrintable(c.text));
            const auto applied = commands::applyCommand(c.text, *word, "poll");
            QCOMPARE(applied.text, c.result);
            QCOMPARE(applied.caret, c.resultCaret);
        }
    }

    void findsTheMentionTrigger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("query");
        // "@" triggers at the start or after a space or "(", but not after a letter. A space after
        // the query, or a second "@", closes the trigger.
        QTest::newRow("at the start") << "@ad" << true << "ad";
        QTest::newRow("after a space") << "hi @" << true << "";
        QTest::newRow("after a parenthesis") << "(@bo" << true << "bo";
        QTest::newRow("after a letter") << "mail@ad" << false << "";
        QTest::newRow("space after the query") << "@ad " << false << "";
        QTest::newRow("two at signs") << "@@ad" << false << "";
    }
    void findsTheMentionTrigger()
    {
        QFETCH(QString, text);
        QFETCH(bool, active);
        QFETCH(QString, query);
        const auto trigger = mentions::findTrigger(text, text.size());
        QCOMPARE(trigger.has_value(), active);
        if (trigger) {
            QCOMPARE(trigger->query, query);
            // start..end spans the "@" and the query, ending at the caret.
            QCOMPARE(text.mid(trigger->start, trigger->end - trigger->start), u'@' + query);
        }
    }

    void offersMembersAndRolesInOrder()
    {
        // No query: roles only (mentionable, not the default), by position then name.
        auto found = mentions::candidatesFor("", source());
        QVERIFY(found.users.isEmpty());
        QCOMPARE(labels(found.roles), QStringList({"Alpha", "Mods", "Admins"}));
        // A query: members other than oneself with mentions on, by any of their names.
        found = mentions::candidatesFor(" AD", source());
        QCOMPARE(labels(found.users), QStringList({"Ada"}));
        QCOMPARE(labels(found.roles), QStringList({"Admins"}));
        QCOMPARE(found.users.first().secondaryLabel, QStringLiteral("@ada"));
        // "bobb" matches Bob only through his username "bobby".
        found = mentions::candidatesFor("bobb", source());
        QCOMPARE(labels(found.users), QStringList({"Bob"}));
        // The highlight runs users first.
        QCOMPARE(mentions::candidatesFor("a", source()).at(0).label, QStringLiteral("Ada"));
    }

    // Labels chosen, typed around and edited inside encode back as the user sees them.
    void encodesLabelsAfterEdits()
    {
        auto src = source();
        QString text = "hi @ad";
        auto trigger = mentions::findTrigger(text, text.size());
        // The label is inserted as "@Ada " and recorded as a span. The caret sits after the
        // trailing space: "hi @Ada " has length 8.
        auto edited = mentions::applyCandidate(text, {}, *trigger, mentions::candidatesFor("ad", src).users.first());
        QCOMPARE(edited.text, QStringLiteral("hi @Ada "));
        QCOMPARE(edited.caret, 8);
        text = edited.text + "and @Mo";
        trigger = mentions::findTrigger(text, text.size());
        edited = mentions::applyCandidate(text, edited.spans, *trigger, mentions::candidatesFor("Mo", src).roles.first());
        // Users encode as <@id> and roles as <@&id>. Text outside the spans is left unchanged.
        QCOMPARE(mentions::encode(edited.text, edited.spans),
                 "hi <@" + ada + "> and <@&" + mods + "> ");

        struct Case {
            const char *name;
            QString after;
            QString encoded;
        };
        const QList<Case> cases{
            {"typed before", "Oh hi @Ada and @Mods ", "Oh hi <@" + ada + "> and <@&" + mods + "> "},
            {"typed right after", "hi @Ada, and @Mods ", "hi <@" + ada + ">, and <@&" + mods + "> "},
            {"letter deleted inside", "hi @Aa and @Mods ", "hi @Aa and <@&" + mods + "> "},
            {"letter typed inside", "hi @Ada and @Moods ", "hi <@" + ada + "> and @Moods "},
            {"everything deleted", "", ""},
        };
        for (const Case &c : cases) {
            // Spans are carried from the old text into the edited text. Text typed before or after
            // a span shifts it. A span whose own characters changed is dropped, so it encodes as
            // the literal text.
            const auto spans = mentions::keepSpansThroughEdit(edited.text, c.after, edited.spans);
            QVERIFY2(mentions::encode(c.after, spans) == c.encoded, c.name);
        }
    }

    void admitsFilesWithinTheLimits()
    {
        using attachments::ChosenFile;
        const auto file = [](const QString &name, qint64 size) { return ChosenFile{"/tmp/" + name, name, size, {}}; };
        QList<ChosenFile> seven;
        for (int i = 0; i < 7; ++i)
            seven << file(QStringLiteral("p%1.png").arg(i), 10);
        // With none already attached, the first five of seven files are accepted in order and the
        // other two are counted as refused.
        auto admission = attachments::admit(seven, 0);
        QCOMPARE(admission.accepted.size(), 5);
        QCOMPARE(admission.accepted.last().name, QStringLiteral("p4.png"));
        QCOMPARE(admission.refused, 2);
        // refusedText uses a separate wording for exactly one file and the number otherwise.
        QCOMPARE(attachments::refusedText(2), QStringLiteral("2 dosya eklenemedi. Dosya başına sınır 25 MB."));
        QCOMPARE(attachments::refusedText(1), QStringLiteral("Bir dosya eklenemedi. Dosya başına sınır 25 MB."));

        // Three are already attached, leaving room for two. 26214400 bytes (25 × 1024 × 1024) is
        // accepted, one byte more is refused, and so are the empty file and the blank name. That
        // makes "max" and "ok" accepted and 3 refused.
        admission = attachments::admit({file("max", 26214400), file("over", 26214401), file("empty", 0),
                                        file("  ", 5), file("ok", 1)},
                                       3);
        QCOMPARE(admission.accepted.size(), 2);
        QCOMPARE(admission.accepted.at(0).name, QStringLiteral("max"));
        QCOMPARE(admission.accepted.at(1).name, QStringLiteral("ok"));
        QCOMPARE(admission.refused, 3);
        // With five already attached, even a one-byte file is refused.
        QCOMPARE(attachments::admit({file("late", 1)}, 5).refused, 1);
    }

    void namesUploadContentTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("sent");
        // A type the file already carries wins. Otherwise the last extension decides,
        // case-insensitively, and an unknown or missing extension gives application/octet-stream.
        QTest::newRow("own type wins") << "a.png" << "text/plain" << "text/plain";
        QTest::newRow("capital extension") << "photo.JPG" << "" << "image/jpeg";
        QTest::newRow("jpeg") << "a.jpeg" << "" << "image/jpeg";
        QTest::newRow("webp") << "a.b.webp" << "" << "image/webp";
        QTest::newRow("gif") << "a.gif" << "" << "image/gif";
        QTest::newRow("pdf") << "doc.pdf" << "" << "application/pdf";
        QTest::newRow("no extension") << "README" << "" << "application/octet-stream";
        QTest::newRow("unknown") << "a.zip" << "" << "application/octet-stream";
    }
    void namesUploadContentTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, own);
        QFETCH(QString, sent);
        QCOMPARE(attachments::uploadContentType(name, own), sent);
    }

    void readsUploadSessions()
    {
        // A session needs a string uploadUrl, an objectKey and a fields object whose values are
        // strings. A missing part, a number field value or a non-object value gives no session.
        const auto read = [](const char *json) { return readUploadSession(QJsonDocument::fromJson(json).object()); };
        const auto session = read("{\"uploadUrl\":\"http://s/b\",\"objectKey\":\"k\",\"publicUrl\":\"http://s/b/k\", \"fields\":{\"key\":\"k\",\"Content-Type\":\"image/png\"}}");
        QVERIFY(session);
        QCOMPARE(session->objectKey, QStringLiteral("k"));
        QCOMPARE(session->fields.size(), 2);
        QVERIFY(!read("{\"objectKey\":\"k\",\"fields\":{}}"));
        QVERIFY(!read("{\"uploadUrl\":\"http://s/b\",\"fields\":{}}"));
        QVERIFY(!read("{\"uploadUrl\":\"http://s/b\",\"objectKey\":\"k\"}"));
        QVERIFY(!read("{\"uploadUrl\":\"http://s/b\",\"objectKey\":\"k\",\"fields\":{\"key\":5}}"));
        QVERIFY(!readUploadSession(QJsonValue(QStringLiteral("nope"))));

        // An exact "Content-Type" key beats "content-type". An all-caps key is not recognised.
        QCOMPARE(fileContentType({{"content-type", "a/b"}, {"Content-Type", "c/d"}}), QStringLiteral("c/d"));
        QCOMPARE(fileContentType({{"content-type", "a/b"}}), QStringLiteral("a/b"));
        QVERIFY(!fileContentType({{"CONTENT-TYPE", "a/b"}}));
    }
};

QTEST_GUILESS_MAIN(TestComposerRules)
#include "test_composer_rules.moc"
