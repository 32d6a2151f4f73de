/*
 * Decides which of the two languages applies, from a settings preference and the operating
 * system's language tag, with a test hook that can stand in for the system tag.
 */
#include "client/i18n/language.h"

#include "client/state/settings_store.h"

#include <QLocale>
#include <QPointer>

namespace mirvane::i18n {

namespace {

// QPointer drops to null when the store is destroyed, after which currentLanguage treats the
// preference as "system".
QPointer<const SettingsStore> g_settings;
// An empty outer value means no override. An outer value holding an empty inner one makes the
// system appear to have no language tag.
std::optional<std::optional<QString>> g_systemTagOverride;

} // namespace

Language resolveLocale(const QString &preference, const std::optional<QString> &systemTag)
{
    if (preference == QLatin1String("en"))
        return Language::En;
    if (preference == QLatin1String("tr"))
        return Language::Tr;
    // Only a leading "en" counts: " EN-gb " gives En, while "de-DE", an empty tag or no tag at all
    // give Tr.
    const QString tag = systemTag.value_or(QString()).trimmed().toLower();
    return tag.startsWith(QLatin1String("en")) ? Language::En : Language::Tr;
}

QString localeTag(Language language)
{
    return language == Language::En ? QStringLiteral("en-US") : QStringLiteral("tr-TR");
}

QString languageCode(Language language)
{
    return language == Language::En ? QStringLiteral("en") : QStringLiteral("tr");
}

std::optional<QString> systemLanguageTag()
{
    // An override whose inner value is empty returns no tag, just as the C locale does.
    if (g_systemTagOverride)
        return *g_systemTagOverride;
    const QLocale system = QLocale::system();
    // The C locale carries no language at all.
    if (system.language() == QLocale::C)
        return std::nullopt;
    // The user's first interface language (LANGUAGE on Linux), else the locale's own.
    const QStringList languages = system.uiLanguages();
    return languages.isEmpty() ? system.bcp47Name() : languages.first();
}

void overrideSystemLanguageTag(std::optional<std::optional<QString>> tag) { g_systemTagOverride = std::move(tag); }

void useSettingsStore(const SettingsStore *store) { g_settings = store; }

Language currentLanguage()
{
    const QString preference = g_settings ? g_settings->localePreference() : QStringLiteral("system");
    // The system language is only asked for when it decides.
    if (preference == QLatin1String("en") || preference == QLatin1String("tr"))
        return resolveLocale(preference, std::nullopt);
    return resolveLocale(preference, systemLanguageTag());
}

} // namespace mirvane::i18n
