/*
 * Tests the translation engine. It covers how a preference and a system language tag resolve to
 * English or Turkish, how a key is looked up and its placeholders filled, the built-in tables, the
 * link to a SettingsStore, and how ApiError replies become messages. Most slots install their own
 * tables with setActiveTables. After each test, cleanup removes the tables, the system language
 * override and the store, so later tests start from the same state. Each data table pairs with a
 * body that calls translateIn, resolveLocale or apiErrorMessage and compares the resulting text.
 */
#include "client/api/rest_transport.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/i18n/translation_tables.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"

#include <QTest>

using namespace mirvane;
using namespace mirvane::i18n;

// Both types serve as QTest data columns, which requires metatype registration.
Q_DECLARE_METATYPE(mirvane::i18n::Language)
Q_DECLARE_METATYPE(mirvane::ApiError)

namespace {

// Builds an ApiError as if the server had replied with this status and raw body, so rows can test
// how the body is parsed.
ApiError errorWithBody(int status, const char *body) { return ApiError::fromReply(status, QByteArray(body)); }

} // namespace

class TestTranslate : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Dropping the active tables lets compiledTables, and any later slot, read the built-in
        // tables again.
        setActiveTables(nullptr);
        overrideSystemLanguageTag(std::nullopt);
        useSettingsStore(nullptr);
    }

    // With "system", only an English tag selects English. Any other, empty or missing tag falls
    // back to Turkish. Matching ignores case, surrounding spaces and the separator. An explicit
    // "en" or "tr" wins over the system tag, and an unknown preference such as "de" is treated as
    // "system".
    void resolvesLanguage_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<std::optional<QString>>("system");
        QTest::addColumn<Language>("expected");
        const std::optional<QString> none;
        QTest::newRow("system de-DE") << "system" << std::optional<QString>(QStringLiteral("de-DE")) << Language::Tr;
        QTest::newRow("system fr") << "system" << std::optional<QString>(QStringLiteral("fr")) << Language::Tr;
        QTest::newRow("system none") << "system" << none << Language::Tr;
        QTest::newRow("system empty") << "system" << std::optional<QString>(QString()) << Language::Tr;
        QTest::newRow("system en-GB") << "system" << std::optional<QString>(QStringLiteral("en-GB")) << Language::En;
        QTest::newRow("system EN") << "system" << std::optional<QString>(QStringLiteral("EN")) << Language::En;
        QTest::newRow("system padded en_US") << "system" << std::optional<QString>(QStringLiteral("  en_US ")) << Language::En;
        QTest::newRow("system tr-TR") << "system" << std::optional<QString>(QStringLiteral("tr-TR")) << Language::Tr;
        QTest::newRow("en beats system tr") << "en" << std::optional<QString>(QStringLiteral("tr-TR")) << Language::En;
        QTest::newRow("tr beats system en") << "tr" << std::optional<QString>(QStringLiteral("en-US")) << Language::Tr;
        QTest::newRow("unknown preference is system") << "de" << std::optional<QString>(QStringLiteral("en")) << Language::En;
    }

    void resolvesLanguage()
    {
        QFETCH(QString, preference);
        QFETCH(std::optional<QString>, system);
        QFETCH(Language, expected);
        QCOMPARE(resolveLocale(preference, system), expected);
        // localeTag maps each language to its full tag, en-US or tr-TR.
        QCOMPARE(localeTag(expected), expected == Language::En ? QStringLiteral("en-US") : QStringLiteral("tr-TR"));
    }

    // The test runs with LANG=en_GB.UTF-8 (see CMakeLists.txt).
    void readsSystemLanguage()
    {
        // The test skips unless LANG is exactly this value and LC_ALL is unset, since LC_ALL would
        // override LANG.
        if (qEnvironmentVariable("LANG") != QLatin1String("en_GB.UTF-8") || !qEnvironmentVariable("LC_ALL").isEmpty())
            QSKIP("needs the environment ctest gives it");
        // Only the first two letters are compared, so any English region passes.
        QCOMPARE(systemLanguageTag().value_or(QString()).left(2), QStringLiteral("en"));
        QCOMPARE(currentLanguage(), Language::En);
    }

    void looksUpAndFills_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("english text") << Language::En << "plain" << none << "Hello";
        QTest::newRow("turkish text") << Language::Tr << "plain" << none << "Merhaba";
        // A key missing in English falls back to the Turkish text. A key missing in Turkish does
        // not fall back to English, and the key itself is shown.
        QTest::newRow("missing in en shows tr") << Language::En << "onlyTr" << none << "Sadece Türkçe";
        QTest::newRow("missing in tr, en table not used") << Language::Tr << "onlyEn" << none << "onlyEn";
        QTest::newRow("missing everywhere shows key") << Language::En << "no.such.key" << none << "no.such.key";
        QTest::newRow("placeholders") << Language::En << "greet" << QVariantMap{{"name", "Ada"}, {"n", 3}} << "Hi Ada, 3 new";
        // A placeholder with no value or a null value becomes empty, which leaves the stray spaces
        // in "Hi ,  new".
        QTest::newRow("absent and null vanish") << Language::En << "greet" << QVariantMap{{"n", QVariant::fromValue(nullptr)}} << "Hi ,  new";
        // Whole doubles drop their ".0", so 2.0 prints as 2 while 2.5 stays as it is.
        QTest::newRow("numbers without .0") << Language::En << "greet" << QVariantMap{{"name", 2.0}, {"n", 2.5}} << "Hi 2, 2.5 new";
        QTest::newRow("bool as text") << Language::En << "greet" << QVariantMap{{"name", true}} << "Hi true,  new";
        // "{a b}", "{}" and the unclosed "{x" are not placeholders and stay as written, even
        // though a param named "a b" exists.
        QTest::newRow("not a placeholder stays") << Language::En << "braces" << QVariantMap{{"a b", 1}} << "{a b} {} {x";
        // Without the leading =, a missing count prints as nothing. With it, count defaults to 0,
        // as the next rows show, while other params such as name still become empty.
        QTest::newRow("plain text has no count default") << Language::En << "plainCount" << none << " members";
        QTest::newRow("formatter count defaults to 0") << Language::En << "common.membersCount" << none << "0 members";
        QTest::newRow("formatter count") << Language::En << "common.membersCount" << QVariantMap{{"count", 12}} << "12 members";
        QTest::newRow("formatter other param empty") << Language::En << "typing.one" << none << " is typing...";
        QTest::newRow("formatter name") << Language::En << "typing.one" << QVariantMap{{"name", "Ada"}} << "Ada is typing...";
        // The same "={value}%" text gives 0% under the input gain key but only % under
        // other.value, so this default depends on the key.
        QTest::newRow("value is a count for gains") << Language::En << "settings.audio.inputGain" << none << "0%";
        QTest::newRow("value is not a count elsewhere") << Language::En << "other.value" << none << "%";
        // {?version:...} outputs its body only when version is present and non-empty. An absent or
        // empty version drops the whole " · v..." part.
        QTest::newRow("version given") << Language::En << "app.updater.installingTitle" << QVariantMap{{"version", "1.2.0"}}
                                       << "Updating Mirvane · v1.2.0";
        QTest::newRow("version absent") << Language::En << "app.updater.installingTitle" << none << "Updating Mirvane";
        QTest::newRow("version empty") << Language::En << "app.updater.installingTitle" << QVariantMap{{"version", ""}} << "Updating Mirvane";
        // {!max:...} is the opposite branch, output when max is absent or null, so a missing limit
        // reads "unlimited".
        QTest::newRow("uses with max") << Language::En << "serverSettings.invites.uses" << QVariantMap{{"count", 3}, {"max", 10}}
                                       << "Uses: 3 / 10";
        QTest::newRow("uses unlimited") << Language::En << "serverSettings.invites.uses" << QVariantMap{{"count", 3}}
                                        << "Uses: 3 / unlimited";
        // A null max counts as absent, and count falls back to 0 in this = text.
        QTest::newRow("uses null max") << Language::En << "serverSettings.invites.uses" << QVariantMap{{"max", QVariant::fromValue(nullptr)}}
                                       << "Uses: 0 / unlimited";
        // An unclosed conditional stays as literal text, yet the {a} inside it is still filled
        // with x.
        QTest::newRow("unclosed conditional is text") << Language::En << "broken" << QVariantMap{{"a", "x"}} << "{?a:open x";
        // An = in the middle of a text is plain text. Only a leading = changes how the text is
        // read.
        QTest::newRow("literal equals in plain text") << Language::En << "equation" << none << "1 = 1";
    }

    void looksUpAndFills()
    {
        QFETCH(Language, language);
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        const QJsonObject en{
            {"plain", "Hello"},
            {"onlyEn", "Only English"},
            {"greet", "Hi {name}, {n} new"},
            {"braces", "{a b} {} {x"},
            {"plainCount", "{count} members"},
            {"common.membersCount", "={count} members"},
            {"typing.one", "={name} is typing..."},
            {"settings.audio.inputGain", "={value}%"},
            {"other.value", "={value}%"},
            {"app.updater.installingTitle", "=Updating Mirvane{?version: · v{version}}"},
            {"serverSettings.invites.uses", "=Uses: {count}{?max: / {max}}{!max: / unlimited}"},
            {"broken", "={?a:open {a}"},
            {"equation", "1 = 1"},
        };
        const QJsonObject tr{{"plain", "Merhaba"}, {"onlyTr", "Sadece Türkçe"}};
        // The tables are rebuilt for every row, so each row starts from the same pair.
        setActiveTables(std::make_shared<const TranslationTables>(en, tr));
        QCOMPARE(translateIn(language, key, params), expected);
    }

    // The compiled-in tables as the engine reads them.
    void compiledTables_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        QTest::newRow("error text") << "errors.common.unexpected" << QVariantMap() << "An unexpected error occurred."
                                    << "Beklenmeyen bir hata oluştu.";
        QTest::newRow("just now") << "notifications.time.justNow" << QVariantMap() << "Just now" << "Az önce";
        QTest::newRow("count defaults to 0") << "common.membersCount" << QVariantMap() << "0 members" << "0 üye";
        QTest::newRow("version given") << "app.updater.installingTitle" << QVariantMap{{"version", "2.1.0"}}
                                       << "Updating Mirvane · v2.1.0" << "Mirvane güncelleniyor · v2.1.0";
        QTest::newRow("no version") << "app.updater.installingTitle" << QVariantMap() << "Updating Mirvane" << "Mirvane güncelleniyor";
    }

    // No tables are active after cleanup, so these lookups read the built-in tables.
    void compiledTables()
    {
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        QCOMPARE(translateIn(Language::En, key, params), en);
        QCOMPARE(translateIn(Language::Tr, key, params), tr);
    }

    // The system tag decides until the store's preference is set to "en", which then wins. Once
    // the store is detached with nullptr, the preference no longer applies and the de-DE tag gives
    // Turkish again.
    void translateFollowsPreferenceAndSystem()
    {
        MemoryKeyValueStorage storage;
        SettingsStore settings(&storage);
        useSettingsStore(&settings);
        const QString key = QStringLiteral("errors.api.invites.not_found");
        overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-GB")));
        QCOMPARE(translate(key), QStringLiteral("Invite not found."));
        overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("de-DE")));
        QCOMPARE(translate(key), QStringLiteral("Davet bulunamadı."));
        settings.setLocalePreference(QStringLiteral("en"));
        QCOMPARE(translate(key), QStringLiteral("Invite not found."));
        useSettingsStore(nullptr);
        QCOMPARE(translate(key), QStringLiteral("Davet bulunamadı."));
    }

    // The code field of an object body selects the errors.api. text for that code. A missing,
    // unknown or non-text code, an empty body or an array body falls back to the key passed in. A
    // missing reply gets the connection text.
    void apiErrors_data()
    {
        QTest::addColumn<ApiError>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known code") << errorWithBody(404, R"({"code":"invites.not_found","message":"x"})") << "Invite not found.";
        QTest::newRow("unknown code") << errorWithBody(400, R"({"code":"invites.brand_new"})") << "Could not join.";
        QTest::newRow("no reply") << ApiError::noReply() << "The server could not be reached. Check your connection and try again.";
        QTest::newRow("reply without body") << errorWithBody(500, "") << "Could not join.";
        QTest::newRow("array body") << errorWithBody(400, R"([{"code":"invites.not_found"}])") << "Could not join.";
        QTest::newRow("code not text") << errorWithBody(400, R"({"code":7})") << "Could not join.";
        // Metadata values fill the message's placeholders: numbers and booleans print as text, and
        // the unused nested object is ignored.
        QTest::newRow("metadata fills placeholders")
            << errorWithBody(400, R"({"code":"test.limit","metadata":{"max":5,"unit":"files","nested":{"a":1},"flag":true}})")
            << "At most 5 files (true)";
        // Metadata that is not an object supplies no values, so every placeholder becomes empty.
        QTest::newRow("metadata not an object") << errorWithBody(400, R"({"code":"test.limit","metadata":"x"})") << "At most   ()";
    }

    void apiErrors()
    {
        QFETCH(ApiError, error);
        QFETCH(QString, expected);
        // Starts from the English table file, then adds the fallback key and a test-only error
        // text before installing both tables.
        QJsonObject en = TranslationTables::readTableFile(QStringLiteral(":/i18n/en.json"));
        en.insert(QStringLiteral("invites.joinFailed"), QStringLiteral("Could not join."));
        en.insert(QStringLiteral("errors.api.test.limit"), QStringLiteral("At most {max} {unit} ({flag})"));
        setActiveTables(std::make_shared<const TranslationTables>(en, TranslationTables::readTableFile(QStringLiteral(":/i18n/tr.json"))));
        // Forces English so the expected texts in the rows apply.
        overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        QCOMPARE(apiErrorMessage(error, QStringLiteral("invites.joinFailed")), expected);
    }

    void apiErrorDefaultsAndParams()
    {
        overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en")));
        // With no fallback key given, an error without a matching code yields the common
        // unexpected-error text.
        QCOMPARE(apiErrorMessage(errorWithBody(500, "{}")), QStringLiteral("An unexpected error occurred."));
        const QJsonObject en{{"op.failed", "Failed: {what}"}};
        setActiveTables(std::make_shared<const TranslationTables>(en, QJsonObject()));
        // The third argument supplies params for the fallback text when the body has no code.
        QCOMPARE(apiErrorMessage(errorWithBody(500, "{}"), QStringLiteral("op.failed"), {{"what", "upload"}}),
                 QStringLiteral("Failed: upload"));
    }
};

QTEST_GUILESS_MAIN(TestTranslate)
#include "test_translate.moc"
