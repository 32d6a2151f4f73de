// Checks the English and Turkish translation tables as data: same keys, the
// agreed key list, matching placeholders and formatters, no empty texts, the
// fixed English error texts, and that every key the sources use exists.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Every path in these tests is built from this variable; it comes back empty when unset, which
// initTestCase rejects before any table is read.
QString sourceDir()
{
    return qEnvironmentVariable("MIRVANE_SOURCE_DIR");
}

// A file that cannot be opened yields an empty array, so a missing file and an empty file look the
// same to the callers, which test for emptiness.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Splits only on '\n' and drops empty lines, so blank lines in the data files are ignored, while a
// '\r' before each '\n' stays part of the line.
QStringList readLines(const QString &path)
{
    QStringList lines;
    const QString text = QString::fromUtf8(readFile(path));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString dataFile(const QString &name)
{
    return sourceDir() + QStringLiteral("/tests/client/i18n/data/") + name;
}

// Returns an empty object both on a JSON parse error and when the top level is not an object, so
// initTestCase catches either case with one isEmpty check.
QJsonObject loadTable(const QString &language)
{
    const QString path = sourceDir() + QStringLiteral("/src/client/i18n/%1.json").arg(language);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// Duplicates collapse here, which is what lets keyListHasNoDuplicates compare the set size with
// the list size.
QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

// Names used by {name}, {?name:...} and {!name:...}.
QSet<QString> placeholderNames(const QString &text)
{
    // The name must be followed by ':' or '}', and the '?' or '!' is optional, so "{count}" and
    // "{?count:...}" both yield "count", while a lone "{" or "{ x}" yields nothing.
    static const QRegularExpression pattern(QStringLiteral(R"(\{[?!]?([A-Za-z0-9_]+)[:}])"));
    QSet<QString> names;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

// Braces must pair up: a text shows `{` only as a placeholder, and a
// conditional holds plain placeholders, never another conditional.
bool bracesWellFormed(const QString &text, bool formatter)
{
    // Alternatives are tried left to right: a conditional opener first, then a whole "{name}", and
    // only then a single brace. A complete placeholder is therefore consumed whole, and only stray
    // braces reach the last branch. For example, "{?n:{n} items}" gives "{?n:", "{n}", "}", which
    // passes for a formatter.
    static const QRegularExpression token(
        QStringLiteral(R"(\{[?!][A-Za-z0-9_]+:|\{[A-Za-z0-9_]+\}|[{}])"));
    bool inConditional = false;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const QString t = it.next().captured();
        if (t.startsWith(QLatin1String("{?")) || t.startsWith(QLatin1String("{!"))) {
            // A conditional opener is rejected in a plain text and inside another conditional, so
            // nesting fails at the second opener.
            if (!formatter || inConditional)
                return false;
            inConditional = true;
        } else if (t == QLatin1String("}")) {
            if (!inConditional)
                return false;
            inConditional = false;
        } else if (t == QLatin1String("{")) {
            return false;
        }
    }
    // A conditional opened but never closed, such as "{?n:items", fails here.
    return !inConditional;
}

// The list is sorted so problem reports come out in the same order on every run and platform.
QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(sourceDir() + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"),
                     QStringLiteral("*.js")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

// The four fields are filled once in initTestCase and only read by the tests after it.
class TestTranslationTables : public QObject
{
    Q_OBJECT

private:
    QStringList m_keys;
    // Keys whose texts must start with '=', taken from formatters.txt; each must also appear in
    // m_keys.
    QStringList m_formatters;
    QJsonObject m_en;
    QJsonObject m_tr;

private slots:
    // A failed check here aborts the whole test run, so later tests can assume both tables and
    // both lists are non-empty.
    void initTestCase()
    {
        QVERIFY2(!sourceDir().isEmpty(), "MIRVANE_SOURCE_DIR is not set");
        m_keys = readLines(dataFile(QStringLiteral("keys.txt")));
        m_formatters = readLines(dataFile(QStringLiteral("formatters.txt")));
        QVERIFY(!m_keys.isEmpty());
        QVERIFY(!m_formatters.isEmpty());
        m_en = loadTable(QStringLiteral("en"));
        m_tr = loadTable(QStringLiteral("tr"));
        QVERIFY2(!m_en.isEmpty(), "en.json is missing or not a JSON object");
        QVERIFY2(!m_tr.isEmpty(), "tr.json is missing or not a JSON object");
    }

    void keyListHasNoDuplicates()
    {
        // The set is smaller than the list exactly when some key appears twice.
        QCOMPARE(toSet(m_keys).size(), m_keys.size());
        const QSet<QString> keys = toSet(m_keys);
        for (const QString &key : std::as_const(m_formatters))
            QVERIFY2(keys.contains(key), qPrintable(QStringLiteral("formatter not a key: ") + key));
    }

    void tablesHoldExactlyTheKeyList_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void tablesHoldExactlyTheKeyList()
    {
        QFETCH(QString, language);
        const QJsonObject table = language == QLatin1String("en") ? m_en : m_tr;
        const QSet<QString> expected = toSet(m_keys);
        const QSet<QString> actual = toSet(table.keys());
        // Both set differences are reported, sorted so the failure message is readable and stable.
        QStringList missing = (expected - actual).values();
        QStringList extra = (actual - expected).values();
        missing.sort();
        extra.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(u", ")));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("not in the key list: ") + extra.join(u", ")));
    }

    void textsAreWellFormed_data()
    {
        // Reuses the same two language rows, so each table is checked separately.
        tablesHoldExactlyTheKeyList_data();
    }

    // Every value is a non-empty string without trailing spaces (suffixes such
    // as " / owner" may lead with one); formatters are
    // exactly the listed keys; braces only form valid placeholders.
    void textsAreWellFormed()
    {
        QFETCH(QString, language);
        const QJsonObject table = language == QLatin1String("en") ? m_en : m_tr;
        const QSet<QString> formatters = toSet(m_formatters);
        QStringList problems;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const QString key = it.key();
            if (!it.value().isString()) {
                problems << key + QStringLiteral(": not a string");
                continue;
            }
            const QString value = it.value().toString();
            // A leading '=' marks a formatter; it is stripped before the empty, space and brace
            // checks, so "=" alone counts as empty.
            const bool formatter = value.startsWith(QLatin1Char('='));
            const QString shown = formatter ? value.mid(1) : value;
            // Because of the else-if, back() is reached only for a text that is not blank.
            if (shown.trimmed().isEmpty())
                problems << key + QStringLiteral(": empty");
            else if (shown.back().isSpace())
                problems << key + QStringLiteral(": trailing space");
            // The check runs both ways: a '=' text whose key is not listed fails, and so does a
            // listed key without '='.
            if (formatter != formatters.contains(key))
                problems << key + (formatter ? QStringLiteral(": unexpected formatter")
                                             : QStringLiteral(": should be a formatter"));
            if (!bracesWellFormed(shown, formatter))
                problems << key + QStringLiteral(": malformed placeholder");
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void placeholdersMatchBetweenLanguages()
    {
        QStringList problems;
        for (const QString &key : std::as_const(m_keys)) {
            // A key absent from a table gives an empty string and thus an empty name set, so a key
            // missing from both tables passes here and is left to tablesHoldExactlyTheKeyList.
            const QSet<QString> en = placeholderNames(m_en.value(key).toString());
            const QSet<QString> tr = placeholderNames(m_tr.value(key).toString());
            // Only the sets of names are compared; how often or in what order a placeholder
            // appears may differ between languages.
            if (en != tr) {
                QStringList enList = en.values();
                QStringList trList = tr.values();
                enList.sort();
                trList.sort();
                problems << QStringLiteral("%1: en {%2} tr {%3}")
                                .arg(key, enList.join(u','), trList.join(u','));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void englishErrorTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        const QStringList rows = readLines(dataFile(QStringLiteral("error_texts_en.tsv")));
        QVERIFY(!rows.isEmpty());
        for (const QString &row : rows) {
            // Each row is key, tab, text; the text keeps any later tabs. With no tab, indexOf
            // gives -1, and the whole row becomes both key and text.
            const qsizetype tab = row.indexOf(QLatin1Char('\t'));
            QTest::newRow(qPrintable(row.left(tab))) << row.left(tab) << row.mid(tab + 1);
        }
    }

    void englishErrorTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        // English must match the fixed text exactly, while Turkish only has to be non-empty and
        // different, which shows it was translated.
        QCOMPARE(m_en.value(key).toString(), text);
        QVERIFY(!m_tr.value(key).toString().isEmpty());
        QVERIFY(m_tr.value(key).toString() != text);
    }

    // Finds string literals in the sources that look like table keys (a first
    // segment naming a family) and reports any that neither table holds.
    // Literals ending in a dot are prefixes completed at run time; file names
    // are skipped.
    void keysUsedInSourcesExist()
    {
        QSet<QString> families;
        // The family is the part before the first dot, e.g. "a.b.c" gives "a"; a key without a dot
        // is its own family.
        for (const QString &key : std::as_const(m_keys))
            families.insert(key.section(QLatin1Char('.'), 0, 0));
        const QString familyAlternation = QStringList(families.cbegin(), families.cend()).join(u'|');
        // A match needs an opening quote, a family, at least one ".segment", and then the same
        // quote again through the \1 backreference. A literal ending in a dot never matches,
        // because every segment needs one or more characters before the closing quote. That is how
        // run-time prefixes are skipped.
        const QRegularExpression literal(QStringLiteral("([\"'])((?:%1)(?:\\.[A-Za-z0-9_]+)+)\\1")
                                             .arg(familyAlternation));
        const QSet<QString> known = toSet(m_keys);
        // File names such as "settings.json" share the look of a key.
        static const QRegularExpression fileName(
            QStringLiteral("\\.(json|ini|txt|log|wav|png|svg|qml|js|html|css)$"));
        QStringList problems;
        const QStringList files = sourceFiles();
        QVERIFY(!files.isEmpty());
        for (const QString &file : files) {
            const QString text = QString::fromUtf8(readFile(file));
            auto it = literal.globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                const QString key = match.captured(2);
                // Literals that are known keys or end like a file name are skipped; only the rest
                // are reported.
                if (known.contains(key) || fileName.match(key).hasMatch())
                    continue;
                // The line number is the count of newlines before the match start plus one, so a
                // match on the first line reports 1.
                const qsizetype line = text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1;
                problems << QStringLiteral("%1:%2: %3")
                                .arg(QDir(sourceDir()).relativeFilePath(file))
                                .arg(line)
                                .arg(key);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("unknown keys:\n") + problems.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestTranslationTables)
#include "test_translation_tables.moc"
