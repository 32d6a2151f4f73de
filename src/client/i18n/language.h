#pragma once
#include <QString>
#include <optional>

namespace mirvane {

class SettingsStore;

namespace i18n {

// The two languages the client speaks. Turkish is the fallback for everything.
enum class Language { En, Tr };

// preference: "system", "en" or "tr" (anything else counts as "system");
// systemTag: the operating system's language tag such as "en-GB", absent when unknown.
Language resolveLocale(const QString &preference, const std::optional<QString> &systemTag);
// "en-US" or "tr-TR": the tag dates, numbers and collation are formatted for.
QString localeTag(Language language);
// "en" or "tr".
QString languageCode(Language language);

// The operating system's language, read afresh on each call (QLocale::system()).
std::optional<QString> systemLanguageTag();
// Tests stand in for the operating system here; std::nullopt restores the real one.
void overrideSystemLanguageTag(std::optional<std::optional<QString>> tag);

// The store whose localePreference translate() follows; without one the preference is "system".
void useSettingsStore(const SettingsStore *store);
// The language in effect now: preference and system language, recomputed on every call.
Language currentLanguage();

} // namespace i18n
} // namespace mirvane
