#include "client/i18n/language_change.h"

namespace mirvane::i18n {

// Function-local static: built on first call and shared by every caller.
LanguageChange &languageChange()
{
    static LanguageChange announcer;
    return announcer;
}

} // namespace mirvane::i18n
