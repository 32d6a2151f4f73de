/*
 * Table-driven tests pin down how the json readers treat every kind of JSON value. Scalar readers
 * fall back or come back empty whenever the member has the wrong type. List readers keep only
 * entries of their own kind, time reading accepts ISO text with or without a zone, and presence
 * maps anything unknown to offline. Each _data function lists rows that its paired slot fetches
 * with QFETCH, builds a record with the jsonObject or jsonValue helper, and compares what the
 * reader returns.
 */
#include "client/api/json_read.h"
#include "client/api/json_text.h"

#include <QTest>
#include <limits>

using namespace mirvane;
using mirvane::testing::jsonObject;
using mirvane::testing::jsonValue;

class TestJsonRead : public QObject {
    Q_OBJECT
private slots:
    void scalars_data();
    void scalars();
    void nonBlankText();
    void listsKeepOnlyEntriesOfTheirKind();
    void times_data();
    void times();
    void presence_data();
    void presence();
};

void TestJsonRead::scalars_data()
{
    // Each record holds member "v"; columns give what each reader makes of it.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("text");          // json::text with fallback "fb"
    QTest::addColumn<bool>("hasText");          // json::optionalText
    QTest::addColumn<int>("integer");           // json::integer with fallback -1
    QTest::addColumn<int>("boolean");           // json::optionalBoolean: -1 none, 0, 1
    QTest::newRow("text") << QByteArray(R"({"v":"x"})") << "x" << true << -1 << -1;
    // Empty text still counts as present text, so optionalText has a value and the fallback is not
    // used.
    QTest::newRow("empty text") << QByteArray(R"({"v":""})") << "" << true << -1 << -1;
    // Numbers are cut toward zero, so 3.9 gives 3; text such as "5" is never read as a number.
    QTest::newRow("number") << QByteArray(R"({"v":3.9})") << "fb" << false << 3 << -1;
    QTest::newRow("negative fraction") << QByteArray(R"({"v":-2.5})") << "fb" << false << -2 << -1;
    // Out-of-range numbers clamp to the int limits, so 1e300 gives the maximum int rather than a
    // wrapped or undefined value.
    QTest::newRow("huge") << QByteArray(R"({"v":1e300})") << "fb" << false << std::numeric_limits<int>::max()
                          << -1;
    QTest::newRow("huge negative") << QByteArray(R"({"v":-1e300})") << "fb" << false
                                   << std::numeric_limits<int>::min() << -1;
    QTest::newRow("number as text") << QByteArray(R"({"v":"5"})") << "5" << true << -1 << -1;
    QTest::newRow("true") << QByteArray(R"({"v":true})") << "fb" << false << -1 << 1;
    QTest::newRow("false") << QByteArray(R"({"v":false})") << "fb" << false << -1 << 0;
    QTest::newRow("bool as text") << QByteArray(R"({"v":"true"})") << "true" << true << -1 << -1;
    QTest::newRow("null") << QByteArray(R"({"v":null})") << "fb" << false << -1 << -1;
    QTest::newRow("missing") << QByteArray(R"({})") << "fb" << false << -1 << -1;
    QTest::newRow("object") << QByteArray(R"({"v":{"a":1}})") << "fb" << false << -1 << -1;
    QTest::newRow("list") << QByteArray(R"({"v":[1]})") << "fb" << false << -1 << -1;
}

void TestJsonRead::scalars()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, text);
    QFETCH(bool, hasText);
    QFETCH(int, integer);
    QFETCH(int, boolean);
    const QJsonObject r = jsonObject(record);
    QCOMPARE(json::text(r, u"v", QStringLiteral("fb")), text);
    QCOMPARE(json::optionalText(r, u"v").has_value(), hasText);
    QCOMPARE(json::integer(r, u"v", -1), integer);
    const std::optional<bool> b = json::optionalBoolean(r, u"v");
    // -1 stands for an empty optional, so one int column can hold all three outcomes: none, false
    // or true.
    QCOMPARE(b ? int(*b) : -1, boolean);
    // json::boolean must agree with optionalBoolean, taking the fallback exactly when the optional
    // is empty.
    QCOMPARE(json::boolean(r, u"v", true), b.value_or(true));
    // textOrNull yields a null value in exactly the rows where optionalText finds no text.
    QCOMPARE(json::textOrNull(r, u"v").isNull(), !hasText);
}

void TestJsonRead::nonBlankText()
{
    // Blankness is judged on trimmed text, but text that is not blank comes back untrimmed, spaces
    // included.
    const QJsonObject r = jsonObject(R"({"blank":"  \t","set":" a "})");
    QVERIFY(!json::nonBlankText(r, u"blank"));
    QCOMPARE(json::nonBlankText(r, u"set"), std::optional<QString>(" a "));
}

void TestJsonRead::listsKeepOnlyEntriesOfTheirKind()
{
    // One record mixes objects, text, a number, null and a nested list, so each reader's kind
    // filter is checked on the same input.
    const QJsonObject r = jsonObject(R"({"mixed":[{"id":"a"},"b",3,null,{"id":"c"},["d"]],"notList":{"id":"x"}})");
    const QList<QJsonObject> objects = json::objects(r, u"mixed");
    QCOMPARE(objects.size(), 2);
    // Order is kept: of the two objects left, the second is the one whose id is "c".
    QCOMPARE(objects.at(1).value("id").toString(), "c");
    QCOMPARE(json::texts(r, u"mixed"), QStringList{"b"});
    QVERIFY(json::objects(r, u"notList").isEmpty());
    QVERIFY(json::texts(r, u"missing").isEmpty());
    // A member holding the other container type reads as empty for array as well as object;
    // optionalObject on a list is empty rather than an empty object.
    QVERIFY(json::array(r, u"notList").isEmpty());
    QVERIFY(json::object(r, u"mixed").isEmpty());
    QVERIFY(!json::optionalObject(r, u"mixed"));
    QVERIFY(json::optionalObject(r, u"notList"));
}

void TestJsonRead::times_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDateTime>("expected"); // invalid: unreadable
    // Every valid row names the same instant written in a different form, so a correct parse
    // matches base or base plus a fixed offset in epoch milliseconds.
    const QDateTime base(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QTest::newRow("utc") << QByteArray(R"("2024-01-02T03:04:05Z")") << base;
    // Only the first three of the seven fraction digits are kept, giving 123 ms; the rest are
    // dropped without rounding.
    QTest::newRow("seven fraction digits") << QByteArray(R"("2024-01-02T03:04:05.1234567Z")") << base.addMSecs(123);
    // The +02:00 offset is taken off, so a wall time two hours later than base is the same UTC
    // instant.
    QTest::newRow("offset") << QByteArray(R"("2024-01-02T05:04:05+02:00")") << base;
    QTest::newRow("no zone means utc") << QByteArray(R"("2024-01-02T03:04:05")") << base;
    QTest::newRow("garbage") << QByteArray(R"("yesterday")") << QDateTime();
    QTest::newRow("empty") << QByteArray(R"("")") << QDateTime();
    // A bare number is not taken as epoch seconds; only text is parsed, so this row is invalid.
    QTest::newRow("number") << QByteArray("1704164645") << QDateTime();
    QTest::newRow("null") << QByteArray("null") << QDateTime();
}

void TestJsonRead::times()
{
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, expected);
    const QDateTime parsed = json::time(jsonValue(value));
    // Comparing epoch milliseconds instead of the QDateTime values ignores the time spec, so an
    // offset parse still matches a UTC base.
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(parsed.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

void TestJsonRead::presence_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("online") << QByteArray(R"("online")") << "online";
    QTest::newRow("idle") << QByteArray(R"("idle")") << "idle";
    QTest::newRow("dnd") << QByteArray(R"("dnd")") << "dnd";
    QTest::newRow("offline") << QByteArray(R"("offline")") << "offline";
    // Matching is case-sensitive, so a capitalised known status falls back to offline.
    QTest::newRow("other case") << QByteArray(R"("Online")") << "offline";
    QTest::newRow("unknown") << QByteArray(R"("invisible")") << "offline";
    QTest::newRow("number") << QByteArray("1") << "offline";
    QTest::newRow("null") << QByteArray("null") << "offline";
    // An empty value leaves the status member out of the record entirely, which tests absence
    // rather than null.
    QTest::newRow("absent") << QByteArray("") << "offline";
}

void TestJsonRead::presence()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QJsonObject record;
    if (!value.isEmpty())
        record.insert("status", jsonValue(value));
    QCOMPARE(json::presence(record), expected);
}

QTEST_GUILESS_MAIN(TestJsonRead)
#include "test_json_read.moc"
