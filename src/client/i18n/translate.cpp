/*
 * Thin entry points that send every lookup to the active tables; translate() supplies the current
 * language and passes on to translateIn().
 */
#include "client/i18n/translate.h"

#include "client/i18n/translation_tables.h"

namespace mirvane::i18n {

QString translateIn(Language language, const QString &key, const QVariantMap &params)
{
    return activeTables().translate(language, key, params);
}

QString translate(const QString &key, const QVariantMap &params)
{
    return translateIn(currentLanguage(), key, params);
}

} // namespace mirvane::i18n
