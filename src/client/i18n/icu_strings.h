#pragma once
// Conversions between Qt and ICU strings, for the formatting and collation files only.
#include "client/i18n/language.h"

#include <QString>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace mirvane::i18n {

// A read-only ICU view of a QString's UTF-16 buffer; text must outlive it.
inline icu::UnicodeString icuView(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

inline QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

inline icu::Locale icuLocale(Language language)
{
    return language == Language::En ? icu::Locale("en", "US") : icu::Locale("tr", "TR");
}

} // namespace mirvane::i18n
