#pragma once
#include "client/i18n/language.h"

#include <QString>
#include <QVariantMap>

namespace mirvane::i18n {

// The text of key in language, filled with params (see README.md for the table format).
QString translateIn(Language language, const QString &key, const QVariantMap &params = {});
// The same in the language in effect right now (settings preference, then system language).
QString translate(const QString &key, const QVariantMap &params = {});

} // namespace mirvane::i18n
