/*
 * Gives locale-aware comparison and lower-casing through ICU. compareText keeps collators in a
 * function-local cache keyed by language and options and builds them with createCollator.
 * toLocaleLower converts through an ICU string using the language's locale. Both use the current
 * language when none is given.
 */
#include "client/i18n/collation.h"

#include "client/i18n/formatter_cache.h"
#include "client/i18n/icu_strings.h"

#include <QLoggingCategory>
#include <unicode/coll.h>

namespace mirvane::i18n {

Q_DECLARE_LOGGING_CATEGORY(lcI18n)

namespace {

std::unique_ptr<icu::Collator> createCollator(Language language, const QJsonObject &options)
{
    UErrorCode status = U_ZERO_ERROR;
    // A failed creation is logged and returns null, and compareText then falls back to Qt's
    // case-insensitive compare.
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icuLocale(language), status));
    if (!collator || U_FAILURE(status)) {
        qCWarning(lcI18n) << "[i18n] collator unavailable:" << u_errorName(status);
        return nullptr;
    }
    // Sensitivity maps to ICU strength: "variant" to tertiary and "accent" to secondary. "base",
    // "case" and any unknown value map to primary, and "case" also turns on the case level.
    const QString sensitivity = options.value(QLatin1String("sensitivity")).toString(QStringLiteral("base"));
    if (sensitivity == QLatin1String("variant")) {
        collator->setStrength(icu::Collator::TERTIARY);
    } else if (sensitivity == QLatin1String("accent")) {
        collator->setStrength(icu::Collator::SECONDARY);
    } else {
        collator->setStrength(icu::Collator::PRIMARY);
        if (sensitivity == QLatin1String("case"))
            collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
    }
    // Numeric collation is on by default, so "file2" sorts before "file10".
    const bool numeric = options.value(QLatin1String("numeric")).toBool(true);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
    // Shifted alternate handling makes punctuation and spaces ignorable at the chosen strength.
    if (options.value(QLatin1String("ignorePunctuation")).toBool(false))
        collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
    return collator;
}

} // namespace

int compareText(const QString &a, const QString &b, std::optional<Language> language, const QJsonObject &options)
{
    // The cache is static, so the collators it holds outlive each call; createCollator is handed
    // over to build one when needed.
    static FormatterCache<icu::Collator> cache;
    icu::Collator *collator = cache.get(language.value_or(currentLanguage()), options, createCollator);
    if (!collator)
        return QString::compare(a, b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                                      reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()), status);
    // ICU gives -1, 0 or 1 for less, equal or greater, which callers test against zero.
    return int(result);
}

QString toLocaleLower(const QString &text, std::optional<Language> language)
{
    // toLower changes the ICU copy in place and returns it, leaving the input QString untouched.
    icu::UnicodeString copy(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    return fromIcu(copy.toLower(icuLocale(language.value_or(currentLanguage()))));
}

} // namespace mirvane::i18n
