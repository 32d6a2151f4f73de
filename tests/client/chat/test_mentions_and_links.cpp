/*
 * Exercises the chat text pipeline: mention tokens decoded against a directory into display text
 * with spans and encoded back, the link scanner and its trimming rules, rendering that mixes
 * mentions and links, escaped rich text with anchor activation, preview card lines and link-open
 * requests. directory() builds a fresh MentionDirectory with two users, one role and fallback
 * labels. u() and r() build tokens through tokenFor, and describe() flattens part lists into
 * prefixed strings so expectations stay one-line lists. Each slot builds its own directory and
 * stores, so the slots share no mutable state.
 */
#include "client/chat/link_preview_card.h"
#include "client/chat/links.h"
#include "client/composer/mention_editor.h"
#include "client/chat/mention_tokens.h"
#include "client/chat/message_content.h"
#include "client/state/link_open_request_store.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace mirvane;
using mentions::MentionType;

namespace {

// Lower-case user id; in directory() it resolves to a labelled user with a colour.
const QString ada = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
// The same id shape in upper-case hex, so the rows check that decoding accepts either case; its
// label holds markup that rendering must escape.
const QString bora = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B");
const QString staff = QStringLiteral("5e1f0000-0000-4000-8000-000000000001");
// This id is absent from the directory, so tokens carrying it decode to the fallback labels.
const QString gone = QStringLiteral("deadbeef-0000-4000-8000-000000000000");

// A new directory is returned on each call, so a slot that edits its copy, as
// mentionColoursAreCheckedBeforeMarkup does, leaves the other slots untouched.
mentions::MentionDirectory directory()
{
    mentions::MentionDirectory d;
    d.users.insert(ada, {QStringLiteral("Ada"), QStringLiteral("#e5484d")});
    d.users.insert(bora, {QStringLiteral("Bora <b>"), {}});
    d.roles.insert(staff, {QStringLiteral("Staff"), QStringLiteral("#30a46c")});
    // These labels are used when an id is in neither users nor roles, as the unknown-user and
    // unknown-role rows show.
    d.userFallback = QStringLiteral("mention");
    d.roleFallback = QStringLiteral("role");
    return d;
}

// Tokens are built through tokenFor, so most expectations follow whatever token syntax the decoder
// uses.
QString u(const QString &id) { return mentions::tokenFor(MentionType::User, id); }
QString r(const QString &id) { return mentions::tokenFor(MentionType::Role, id); }

// The parts as "T:text", "L:url" and "M:label" for compact expectations.
QStringList describe(const QList<content::ContentPart> &parts)
{
    QStringList out;
    for (const content::ContentPart &part : parts) {
        switch (part.kind) {
        case content::ContentPart::Kind::Text: out << QStringLiteral("T:") + part.text; break;
        case content::ContentPart::Kind::Link: out << QStringLiteral("L:") + part.text; break;
        case content::ContentPart::Kind::Mention: out << QStringLiteral("M:") + part.text; break;
        }
    }
    return out;
}

// TextPart has only a link kind and a text kind here, so anything that is not a link is labelled
// T:.
QStringList describe(const QList<links::TextPart> &parts)
{
    QStringList out;
    for (const links::TextPart &part : parts)
        out << QString(part.kind == links::TextPart::Kind::Link ? QStringLiteral("L:") : QStringLiteral("T:")) + part.text;
    return out;
}

} // namespace

class TestMentionsAndLinks : public QObject {
    Q_OBJECT
private slots:
    // Each row gives encoded content, the expected display text and the number of mention spans.
    // The malformed rows, with a 35- or 37-character id, a non-hex character, no closing bracket,
    // a doubled ampersand or an inner space, expect the text unchanged and no span, so only a
    // complete, well-formed token is decoded.
    void decodeAndEncode_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("spans");
        QTest::newRow("user") << QStringLiteral("hi ") + u(ada) + QStringLiteral("!") << QStringLiteral("hi @Ada!") << 1;
        QTest::newRow("upper-case id") << u(bora) << QStringLiteral("@Bora <b>") << 1;
        QTest::newRow("role") << r(staff) + QStringLiteral(" meet") << QStringLiteral("@Staff meet") << 1;
        QTest::newRow("unknown role") << r(gone) << QStringLiteral("@role") << 1;
        QTest::newRow("unknown user") << u(gone) << QStringLiteral("@mention") << 1;
        QTest::newRow("adjacent") << u(ada) + r(staff) << QStringLiteral("@Ada@Staff") << 2;
        QTest::newRow("35-character id") << QStringLiteral("<@") + ada.left(35) + QStringLiteral(">") << QStringLiteral("<@") + ada.left(35) + QStringLiteral(">") << 0;
        QTest::newRow("37-character id") << QStringLiteral("<@") + ada + QStringLiteral("0>") << QStringLiteral("<@") + ada + QStringLiteral("0>") << 0;
        QTest::newRow("not hexadecimal") << QStringLiteral("<@") + QString(ada).replace(0, 1, u'g') + QStringLiteral(">")
                                         << QStringLiteral("<@") + QString(ada).replace(0, 1, u'g') + QStringLiteral(">") << 0;
        QTest::newRow("unclosed") << QStringLiteral("<@") + ada << QStringLiteral("<@") + ada << 0;
        QTest::newRow("double ampersand") << QStringLiteral("<@&&") + staff + QStringLiteral(">") << QStringLiteral("<@&&") + staff + QStringLiteral(">") << 0;
        QTest::newRow("space inside") << QStringLiteral("<@ ") + ada + QStringLiteral(">") << QStringLiteral("<@ ") + ada + QStringLiteral(">") << 0;
        // The outer opener stays literal text while the inner token decodes, giving the leftover
        // prefix followed by the decoded mention and one span.
        QTest::newRow("token inside a broken one") << QStringLiteral("<@<@") + ada + QStringLiteral(">") << QStringLiteral("<@@Ada") << 1;
        QTest::newRow("empty") << QString() << QString() << 0;
        // Characters outside the BMP take two UTF-16 units each, so this row checks that span
        // offsets stay correct in QString units around surrogate pairs.
        QTest::newRow("surrogates around")
            << QStringLiteral("\U0001F600") + u(ada) + QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600@Ada\U0001F600") << 1;
    }
    void decodeAndEncode()
    {
        QFETCH(QString, content);
        QFETCH(QString, display);
        QFETCH(int, spans);
        const mentions::DecodedText decoded = mentions::decode(content, directory());
        QCOMPARE(decoded.text, display);
        QCOMPARE(decoded.spans.size(), spans);
        // Spans are half-open ranges over the display text and include the leading @; in "hi
        // @Ada!" the span runs from 3 to 7.
        for (const mentions::MentionSpan &span : decoded.spans)
            QCOMPARE(decoded.text.mid(span.start, span.end - span.start), u'@' + span.label);
        // Decoding then encoding gives the content back, whatever the labels are.
        QCOMPARE(mentions::encode(decoded.text, decoded.spans), content);
    }

    // The spans arrive out of order. first covers 0 to 4, overlapping covers 2 to 6 and clashes
    // with it, and pastEnd ends at 40 in a 15-character text. Only first is encoded, so the
    // earlier-starting span wins although it is listed second, and the other two stay plain text.
    void encodeSkipsDishonestSpans()
    {
        const QString text = QStringLiteral("@Ada and @Staff");
        const mentions::MentionSpan first{ada, MentionType::User, QStringLiteral("Ada"), 0, 4};
        const mentions::MentionSpan overlapping{staff, MentionType::Role, QStringLiteral("Staff"), 2, 6};
        const mentions::MentionSpan pastEnd{staff, MentionType::Role, QStringLiteral("Staff"), 9, 40};
        QCOMPARE(mentions::encode(text, {overlapping, first, pastEnd}), u(ada) + QStringLiteral(" and @Staff"));
    }

    // Random text made of the grammar's own pieces never breaks the decoder, and the
    // round trip always holds.
    void decoderRobustness()
    {
        // The pieces mix token fragments, partial ids, a lone high surrogate, line breaks and link
        // fragments with parentheses, so random joins reach malformed and overlapping forms.
        const QStringList pieces{QStringLiteral("<"), QStringLiteral("@"), QStringLiteral("&"), QStringLiteral(">"),
                                 ada, ada.left(20), QStringLiteral("-"), QStringLiteral("f"), QStringLiteral(" "),
                                 u(ada), r(staff), u(gone), QStringLiteral("\U0001F600"), QString(QChar(0xD800)),
                                 QStringLiteral("\n"), QStringLiteral("https://x.io/("), QStringLiteral(")")};
        // The fixed seed makes each run check the same 3000 contents; bounded(12) gives 0 to 11
        // pieces, so empty content is included.
        QRandomGenerator random(1234);
        for (int round = 0; round < 3000; ++round) {
            QString content;
            const int count = random.bounded(12);
            for (int i = 0; i < count; ++i)
                content += pieces.at(random.bounded(pieces.size()));
            const mentions::DecodedText decoded = mentions::decode(content, directory());
            QCOMPARE(mentions::encode(decoded.text, decoded.spans), content);
            QString joined;
            // Mention parts are left out of the sum because their labels replace tokens; the
            // remaining text comes only from the input, so it cannot be longer than the content.
            for (const content::ContentPart &part : content::render(content, directory()))
                joined += part.kind == content::ContentPart::Kind::Mention ? QString() : part.text;
            QVERIFY(joined.size() <= content.size());
        }
    }

    // Every row starts from "hi @Ada ok" with one span. Typing outside the span, even right
    // against either edge, keeps the mention; deleting or inserting inside it drops the span, so
    // the text encodes exactly as written.
    void spansThroughEdits_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("encoded");
        const QString before = QStringLiteral("hi @Ada ok");
        QTest::newRow("typing before") << QStringLiteral("oh hi @Ada ok") << QStringLiteral("oh hi ") + u(ada) + QStringLiteral(" ok");
        QTest::newRow("typing right after") << QStringLiteral("hi @Ada! ok") << QStringLiteral("hi ") + u(ada) + QStringLiteral("! ok");
        QTest::newRow("typing right before") << QStringLiteral("hi x@Ada ok") << QStringLiteral("hi x") + u(ada) + QStringLiteral(" ok");
        QTest::newRow("deleting a letter inside") << QStringLiteral("hi @Ad ok") << QStringLiteral("hi @Ad ok");
        QTest::newRow("inserting inside") << QStringLiteral("hi @Adda ok") << QStringLiteral("hi @Adda ok");
        QTest::newRow("replacing everything") << QStringLiteral("new") << QStringLiteral("new");
    }
    void spansThroughEdits()
    {
        QFETCH(QString, after);
        QFETCH(QString, encoded);
        MentionEditor::Sources sources;
        // The sources are callables; an empty candidate source is enough because no suggestion is
        // requested here.
        sources.directory = [] { return directory(); };
        sources.candidates = [] { return mentions::CandidateSource{}; };
        MentionEditor state(sources);
        // reset takes encoded content and shows the decoded text with its span.
        state.reset(QStringLiteral("hi ") + u(ada) + QStringLiteral(" ok"));
        QCOMPARE(state.text(), QStringLiteral("hi @Ada ok"));
        // The new value is set with the cursor at its end.
        state.setValue(after, int(after.size()));
        QCOMPARE(state.encoded(), encoded);
    }

    // Each row gives input text and its scanned parts. A trailing full stop, a punctuation run or
    // an unbalanced closing parenthesis stays text, while a balanced pair inside the address is
    // kept. The scan ends at <, does not start right after an ASCII letter (a non-ASCII letter
    // does not block it), and a scheme without a host is not a link.
    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("full stop stays text") << QStringLiteral("see https://a.io/x.")
                                              << QStringList{"T:see ", "L:https://a.io/x", "T:."};
        QTest::newRow("ftp is text") << QStringLiteral("ftp://a.io/x") << QStringList{"T:ftp://a.io/x"};
        QTest::newRow("capital scheme") << QStringLiteral("HTTPS://A.io") << QStringList{"L:HTTPS://A.io"};
        QTest::newRow("balanced parentheses in parentheses")
            << QStringLiteral("(https://en.x.org/wiki/A_(b)),")
            << QStringList{"T:(", "L:https://en.x.org/wiki/A_(b)", "T:),"};
        QTest::newRow("punctuation run") << QStringLiteral("http://a.io?!;:") << QStringList{"L:http://a.io", "T:?!;:"};
        // The unbalanced closing parenthesis is stripped once, and the full stop then left at the
        // end stays inside the link.
        QTest::newRow("no second strip after a parenthesis")
            << QStringLiteral("(http://a.io.)") << QStringList{"T:(", "L:http://a.io.", "T:)"};
        QTest::newRow("stops at <") << QStringLiteral("http://a.io<b>") << QStringList{"L:http://a.io", "T:<b>"};
        QTest::newRow("needs a word boundary") << QStringLiteral("xhttp://a.io") << QStringList{"T:xhttp://a.io"};
        QTest::newRow("after a non-ASCII letter") << QStringLiteral("çhttp://a.io") << QStringList{"T:ç", "L:http://a.io"};
        QTest::newRow("scheme only") << QStringLiteral("http:// x") << QStringList{"T:http:// x"};
        QTest::newRow("no host") << QStringLiteral("http://.") << QStringList{"T:http://."};
        QTest::newRow("two links") << QStringLiteral("http://a.io and https://b.io/p?q=1#f")
                                   << QStringList{"L:http://a.io", "T: and ", "L:https://b.io/p?q=1#f"};
    }
    void links()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(describe(links::scan(text)), parts);
    }

    void firstLinkSkipsInvalidCandidates()
    {
        QCOMPARE(links::firstLink(QStringLiteral("http://. then https://b.io/x, ok")), QStringLiteral("https://b.io/x"));
        QCOMPARE(links::firstLink(QStringLiteral("nothing here")), QString());
        QCOMPARE(links::hostOf(QStringLiteral("https://www.example.org/a")), QStringLiteral("example.org"));
    }

    void renderingMixesMentionsAndLinks()
    {
        // The unknown id renders with the user fallback label, and the full stop after the address
        // is split off as text.
        const QString content = QStringLiteral("ping ") + u(ada) + QStringLiteral(" and ") + r(staff) + QStringLiteral(": https://a.io/x. ") + u(gone);
        QCOMPARE(describe(content::render(content, directory())),
                 (QStringList{"T:ping ", "M:@Ada", "T: and ", "M:@Staff", "T:: ", "L:https://a.io/x", "T:. ",
                              "M:@mention"}));
        // Conversations keep tokens as written and scan links only.
        QCOMPARE(describe(content::render(u(ada) + QStringLiteral(" http://a.io"), directory(), content::MentionDecoding::Keep)),
                 (QStringList{"T:" + u(ada) + " ", "L:http://a.io"}));
    }

    // Whatever a message holds, the rich text shows it as plain text: its markup, entities
    // and quotes never become ours.
    void richTextIsBuiltFromEscapedParts_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("markup") << QStringLiteral("<b>bold</b> <img src=x> <a href=\"javascript:x\">y</a>");
        QTest::newRow("entities") << QStringLiteral("&lt;script&gt; &amp; &#60;");
        QTest::newRow("link with quotes") << QStringLiteral("https://a.io/\"onmouseover=\"x'&y");
        QTest::newRow("label with markup") << u(bora) + QStringLiteral(" <i>");
        QTest::newRow("line breaks and spaces") << QStringLiteral("a\n  b\tc");
    }
    // The plain text of the parsed HTML must equal the concatenated part texts, so any markup,
    // entity or quote in the input has to reach the HTML escaped. The loop below then requires
    // activationOf to recognise each non-empty anchor href.
    void richTextIsBuiltFromEscapedParts()
    {
        QFETCH(QString, content);
        const QList<content::ContentPart> parts = content::render(content, directory());
        QString expectedText;
        for (const content::ContentPart &part : parts)
            expectedText += part.text;
        QTextDocument document;
        document.setHtml(content::toRichText(parts));
        QCOMPARE(document.toPlainText(), expectedText);
        // The only anchors are our own links and mentions.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QString href = it.fragment().charFormat().anchorHref();
                if (!href.isEmpty())
                    QVERIFY2(content::activationOf(href).kind != content::Activation::Kind::None, qPrintable(href));
            }
        }
    }

    void mentionColoursAreCheckedBeforeMarkup()
    {
        mentions::MentionDirectory d = directory();
        // A role colour that carries a quote and an attribute.
        d.roles.insert(staff, {QStringLiteral("Staff"), QStringLiteral("red\" onclick=\"x")});
        const QList<content::ContentPart> parts = content::render(r(staff), d);
        // The unsafe colour is dropped to an empty string rather than escaped, so no attribute
        // text reaches the markup.
        QCOMPARE(parts.first().colorHex, QString());
        QVERIFY(!content::toRichText(parts).contains(u"onclick"));
        QVERIFY(content::isSafeColor(QStringLiteral("#30a46c")));
        // isSafeColor wants a # followed by six hex digits; five digits are refused.
        QVERIFY(!content::isSafeColor(QStringLiteral("#30a46")));
    }

    // activationOf maps mention hrefs to their type and id and web links to their address. A
    // mention id with path characters and a javascript href both yield None.
    void activation()
    {
        const content::Activation user = content::activationOf(QStringLiteral("mention:user:") + ada);
        QCOMPARE(user.kind, content::Activation::Kind::Mention);
        QCOMPARE(user.id, ada);
        QCOMPARE(content::activationOf(QStringLiteral("mention:role:") + staff).mentionType, MentionType::Role);
        QCOMPARE(content::activationOf(QStringLiteral("mention:user:../x")).kind, content::Activation::Kind::None);
        QCOMPARE(content::activationOf(QStringLiteral("https://a.io")).url, QStringLiteral("https://a.io"));
        QCOMPARE(content::activationOf(QStringLiteral("javascript:alert(1)")).kind, content::Activation::Kind::None);
    }

    // The site line falls back to the host without www, the title to the site line, and a
    // whitespace-only description to empty. With no usable host, both lines use a generic label.
    // While loading, the title and description switch to loading texts, and the site line still
    // comes from the host.
    void previewCardLines_data()
    {
        QTest::addColumn<QJsonObject>("preview");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QStringList>("lines"); // site, title, description
        QTest::newRow("full") << QJsonObject{{"url", "https://www.a.io/x"}, {"siteName", "A"}, {"title", "T"},
                                             {"description", "D"}}
                              << false << QStringList{"A", "T", "D"};
        QTest::newRow("host when no site") << QJsonObject{{"url", "https://www.a.io/x"}, {"description", "  "}} << false
                                           << QStringList{"a.io", "a.io", ""};
        QTest::newRow("nothing known") << QJsonObject{{"url", "x"}} << false
                                       << QStringList{"Harici bağlantı", "Harici bağlantı", ""};
        QTest::newRow("loading") << QJsonObject{{"url", "https://a.io"}, {"title", "T"}} << true
                                 << QStringList{"a.io", "Bağlantı önizlemesi hazırlanıyor", "Sayfa bilgileri yükleniyor..."};
    }
    void previewCardLines()
    {
        QFETCH(QJsonObject, preview);
        QFETCH(bool, loading);
        QFETCH(QStringList, lines);
        const LinkPreviewCard card = linkPreviewCard(preview, QString(), loading);
        QCOMPARE((QStringList{card.siteLine, card.title, card.description}), lines);
    }

    // Refused schemes return false and emit nothing. Two accepted requests and one clear give
    // three pendingLinkChanged signals, and a whitespace-only title is stored as null.
    void linkOpenRequests()
    {
        LinkOpenRequestStore store;
        QSignalSpy changed(&store, &LinkOpenRequestStore::pendingLinkChanged);
        QVERIFY(!store.requestLinkOpen(QStringLiteral("mailto:a@b.c")));
        QVERIFY(!store.requestLinkOpen(QStringLiteral("javascript:alert(1)")));
        QCOMPARE(changed.count(), 0);
        QVERIFY(store.requestLinkOpen(QStringLiteral("https://www.example.org/a?b"), QStringLiteral("Example")));
        QCOMPARE(store.pendingLink().value("url").toString(), QStringLiteral("https://www.example.org/a?b"));
        QCOMPARE(store.pendingLink().value("host").toString(), QStringLiteral("example.org"));
        QCOMPARE(store.pendingLink().value("title").toString(), QStringLiteral("Example"));
        QVERIFY(store.requestLinkOpen(QStringLiteral("http://a.io"), QStringLiteral("  ")));
        QVERIFY(store.pendingLink().value("title").isNull());
        store.clearPendingLink();
        QVERIFY(!store.hasPendingLink());
        QCOMPARE(changed.count(), 3);

        // Clicks in rendered content: links only, never mentions.
        const QString rich = content::toRichText(content::render(u(ada) + QStringLiteral(" https://a.io/x"), directory()));
        // A mention href from rendered content is refused, while a link href is accepted with its
        // own address as the title.
        QVERIFY(!store.requestFromContentHref(QStringLiteral("mention:user:") + ada));
        QVERIFY(rich.contains(u"href=\"https://a.io/x\""));
        QVERIFY(store.requestFromContentHref(QStringLiteral("https://a.io/x")));
        QCOMPARE(store.pendingLink().value("title").toString(), QStringLiteral("https://a.io/x"));
    }
};

// QTEST_MAIN creates a GUI application, which QTextDocument layout needs.
QTEST_MAIN(TestMentionsAndLinks)
#include "test_mentions_and_links.moc"
