#include "client/i18n/collation.h"
#include "client/i18n/formatting.h"

#include <QTest>
#include <algorithm>

using namespace mirvane::i18n;

// Registration is needed so Language can serve as a QTest data column in collationRules_data.
Q_DECLARE_METATYPE(mirvane::i18n::Language)

namespace {

// Every relative-time row is measured from this fixed instant, which is passed explicitly to
// formatRelativeTime.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-12-15T12:00:00Z"), Qt::ISODate);

// Returns an ISO string the given number of seconds before kNow. For example, ago(60) is exactly
// one minute earlier.
QString ago(qint64 seconds) { return kNow.addSecs(-seconds).toString(Qt::ISODate); }

} // namespace

// Runs with TZ=UTC so that dates print the same everywhere.
class TestI18nFormatting : public QObject {
    Q_OBJECT
private slots:
    // The rows sit on the bucket edges. Anything under 60 seconds is "just now", even slightly in
    // the future. 60 seconds starts minutes, 3600 starts hours, one day gives "yesterday", and at
    // 8 days only a month and day remain. Unparseable or empty input falls back to "just now"
    // instead of failing.
    void relativeTime_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        QTest::newRow("45 s ago") << ago(45) << "Just now" << "Az önce";
        QTest::newRow("59 s ago") << ago(59) << "Just now" << "Az önce";
        QTest::newRow("29 s ahead") << kNow.addSecs(29).toString(Qt::ISODate) << "Just now" << "Az önce";
        QTest::newRow("1 min ago") << ago(60) << "1 minute ago" << "1 dakika önce";
        QTest::newRow("59 min ago") << ago(59 * 60) << "59 minutes ago" << "59 dakika önce";
        QTest::newRow("in 5 min") << kNow.addSecs(5 * 60).toString(Qt::ISODate) << "in 5 minutes" << "5 dakika sonra";
        QTest::newRow("60 min ago") << ago(60 * 60) << "1 hour ago" << "1 saat önce";
        // Hour and day counts round to the nearest whole number: 1.5 hours shows 2 hours, and 154
        // hours, about 6.4 days, shows 6 days.
        QTest::newRow("90 min ago") << ago(90 * 60) << "2 hours ago" << "2 saat önce";
        QTest::newRow("23 h ago") << ago(23 * 3600) << "23 hours ago" << "23 saat önce";
        QTest::newRow("1 day ago") << ago(24 * 3600) << "yesterday" << "dün";
        QTest::newRow("3 days ago") << ago(3 * 24 * 3600) << "3 days ago" << "3 gün önce";
        QTest::newRow("6.4 days ago") << ago(154 * 3600) << "6 days ago" << "6 gün önce";
        // Eight days back is outside the relative range, so only an abbreviated month and a
        // two-digit day appear, month first in English and day first in Turkish.
        QTest::newRow("8 days ago") << ago(8 * 24 * 3600) << "Dec 07" << "07 Ara";
        QTest::newRow("unparseable") << "not a date" << "Just now" << "Az önce";
        QTest::newRow("empty") << "" << "Just now" << "Az önce";
    }

    void relativeTime()
    {
        QFETCH(QString, value);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        QCOMPARE(formatRelativeTime(value, kNow, Language::En), en);
        QCOMPARE(formatRelativeTime(value, kNow, Language::Tr), tr);
    }

    // The kind column picks formatDate, formatTime or formatDateTime. Value is a QVariant so that
    // ISO strings, epoch milliseconds and QDateTime inputs can share one table.
    void dates_data()
    {
        QTest::addColumn<int>("kind"); // 0 date, 1 time, 2 date and time
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        const QVariant when(QStringLiteral("2026-03-05T09:07:00Z"));
        const QJsonObject none;
        QTest::newRow("date defaults") << 0 << when << none << "March 05, 2026" << "05 Mart 2026";
        QTest::newRow("time defaults") << 1 << when << none << "09:07\u202FAM" << "09:07";
        QTest::newRow("date time defaults") << 2 << when << none << "Mar 5, 2026, 9:07\u202FAM" << "5 Mar 2026 09:07";
        QTest::newRow("short month options") << 0 << when << QJsonObject{{"day", "numeric"}, {"month", "short"}} << "Mar 5" << "5 Mar";
        QTest::newRow("weekday") << 0 << when << QJsonObject{{"weekday", "long"}} << "Thursday" << "Perşembe";
        QTest::newRow("24-hour clock") << 1 << when << QJsonObject{{"hour", "2-digit"}, {"minute", "2-digit"}, {"hour12", false}}
                                       << "09:07" << "09:07";
        // With timeZone set, the UTC input is shown in that zone, three hours ahead of the UTC
        // clock time 09:07.
        QTest::newRow("other zone") << 1 << when << QJsonObject{{"hour", "2-digit"}, {"minute", "2-digit"}, {"timeZone", "Europe/Istanbul"}}
                                    << "12:07\u202FPM" << "12:07";
        // The -02:00 offset moves 23:30 local time into the next day in UTC, so the date becomes
        // the 6th. Milliseconds are accepted.
        QTest::newRow("milliseconds and offset") << 0 << QVariant(QStringLiteral("2026-03-05T23:30:00.250-02:00")) << none
                                                 << "March 06, 2026" << "06 Mart 2026";
        // Seven fraction digits still parse, and the seconds are truncated rather than rounded up
        // into the next minute.
        QTest::newRow("seven fraction digits") << 1 << QVariant(QStringLiteral("2026-03-05T09:07:59.9999999Z")) << QJsonObject{{"hour", "2-digit"}, {"minute", "2-digit"}, {"second", "2-digit"}, {"hour12", false}}
                                               << "09:07:59" << "09:07:59";
        QTest::newRow("date only") << 0 << QVariant(QStringLiteral("2026-03-05")) << none << "March 05, 2026" << "05 Mart 2026";
        QTest::newRow("epoch milliseconds") << 0 << QVariant(1772701620000.0) << none << "March 05, 2026" << "05 Mart 2026";
        QTest::newRow("QDateTime") << 0 << QVariant(QDateTime::fromString(QStringLiteral("2026-03-05T09:07:00Z"), Qt::ISODate)) << none
                                   << "March 05, 2026" << "05 Mart 2026";
        // In every kind, text that cannot be parsed comes back unchanged rather than blank.
        QTest::newRow("unparseable date") << 0 << QVariant(QStringLiteral("yesterday-ish")) << none << "yesterday-ish" << "yesterday-ish";
        QTest::newRow("unparseable time") << 1 << QVariant(QStringLiteral("25:99")) << none << "25:99" << "25:99";
        QTest::newRow("unparseable date time") << 2 << QVariant(QStringLiteral("2026-13-45")) << none << "2026-13-45" << "2026-13-45";
        // A numeric string is not read as epoch milliseconds, unlike the real number in the epoch
        // row.
        QTest::newRow("number as text is not a date") << 0 << QVariant(QStringLiteral("12345")) << none << "12345" << "12345";
    }

    void dates()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QJsonObject, options);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        // All three formatters take value, options and language, so one function pointer per row
        // selects between them.
        auto format = kind == 0 ? &formatDate : kind == 1 ? &formatTime : &formatDateTime;
        QCOMPARE(format(value, options, Language::En), en);
        QCOMPARE(format(value, options, Language::Tr), tr);
    }

    // By default at most three fraction digits are kept, with rounding, so 1234567.8915 ends in
    // .892. Turkish swaps the group and decimal separators.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        const QJsonObject none;
        QTest::newRow("grouping and 3 decimals") << 1234567.8915 << none << "1,234,567.892" << "1.234.567,892";
        QTest::newRow("whole") << 42.0 << none << "42" << "42";
        QTest::newRow("negative") << -3.5 << none << "-3.5" << "-3,5";
        QTest::newRow("fixed decimals") << 2.0 << QJsonObject{{"minimumFractionDigits", 2}, {"maximumFractionDigits", 2}} << "2.00" << "2,00";
        QTest::newRow("max 1 decimal") << 2.345 << QJsonObject{{"maximumFractionDigits", 1}} << "2.3" << "2,3";
        // Percent style multiplies by 100 and rounds to a whole number, so 0.256 becomes 26.
        // Turkish places the sign before the number.
        QTest::newRow("percent") << 0.256 << QJsonObject{{"style", "percent"}} << "26%" << "%26";
        QTest::newRow("no grouping") << 12345.0 << QJsonObject{{"useGrouping", false}} << "12345" << "12345";
        QTest::newRow("integer digits") << 7.0 << QJsonObject{{"minimumIntegerDigits", 2}} << "07" << "07";
        // Compact notation shortens 1500 to 1.5 plus a suffix. The Turkish suffix follows a
        // no-break space.
        QTest::newRow("compact") << 1500.0 << QJsonObject{{"notation", "compact"}} << "1.5K" << "1,5\u00A0B";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QJsonObject, options);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        QCOMPARE(formatNumber(value, options, Language::En), en);
        QCOMPARE(formatNumber(value, options, Language::Tr), tr);
    }

    // Turkish order puts ç after c, dotless ı words before i words, and İ among the i words. Digit
    // runs compare by value, so item2 precedes item10.
    void turkishCollation()
    {
        const QStringList expected{"cam", "çay", "ılık", "Işık", "ikinci", "İstanbul", "item2", "item10"};
        QStringList names{"item10", "İstanbul", "Işık", "çay", "item2", "ikinci", "cam", "ılık"};
        // compareText returns a three-way result, and the comparator turns it into the less-than
        // that std::sort needs.
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return compareText(a, b, Language::Tr) < 0; });
        QCOMPARE(names, expected);
    }

    // By default, case and accents are ignored and digit runs compare as numbers. The options
    // object can switch numeric off or raise sensitivity. The sign column holds the expected -1, 0
    // or 1.
    void collationRules_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<int>("sign");
        const QJsonObject none;
        QTest::newRow("case ignored") << "alpha" << "ALPHA" << Language::En << none << 0;
        QTest::newRow("accents ignored") << "cafe" << "café" << Language::En << none << 0;
        QTest::newRow("digits as numbers") << "item2" << "item10" << Language::En << none << -1;
        QTest::newRow("tr dotted and dotless I differ") << "ISTANBUL" << "istanbul" << Language::Tr << none << -1;
        QTest::newRow("en dotted and dotless I equal") << "ISTANBUL" << "istanbul" << Language::En << none << 0;
        // With numeric off, item2 sorts after item10 because characters compare one by one and '2'
        // follows '1'.
        QTest::newRow("numeric off") << "item2" << "item10" << Language::En << QJsonObject{{"numeric", false}} << 1;
        QTest::newRow("case sensitivity") << "a" << "A" << Language::En << QJsonObject{{"sensitivity", "case"}} << -1;
        QTest::newRow("accent sensitivity") << "cafe" << "café" << Language::En << QJsonObject{{"sensitivity", "accent"}} << -1;
        QTest::newRow("empty first") << "" << "a" << Language::En << none << -1;
    }

    void collationRules()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(Language, language);
        QFETCH(QJsonObject, options);
        QFETCH(int, sign);
        const int result = compareText(a, b, language, options);
        // Only the sign is checked: (r > 0) - (r < 0) maps any positive result to 1 and any
        // negative one to -1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void lowerCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tr");
        QTest::addColumn<QString>("en");
        QTest::newRow("dotless I") << "I" << "ı" << "i";
        QTest::newRow("dotted I") << "İ" << "i" << "i̇";
        QTest::newRow("word") << "IŞIK İZMİR" << "ışık izmir" << "işik i̇zmi̇r";
        QTest::newRow("empty") << "" << "" << "";
    }

    void lowerCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, tr);
        QFETCH(QString, en);
        QCOMPARE(toLocaleLower(text, Language::Tr), tr);
        QCOMPARE(toLocaleLower(text, Language::En), en);
    }
};

QTEST_GUILESS_MAIN(TestI18nFormatting)
#include "test_i18n_formatting.moc"
