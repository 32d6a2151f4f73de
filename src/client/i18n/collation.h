#pragma once
#include "client/i18n/language.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace mirvane::i18n {

// Negative, zero or positive. Default: case and accents ignored, digit runs compared as numbers.
// options (merged over the defaults): "sensitivity" ("base", "accent", "case", "variant"),
// "numeric" (bool), "ignorePunctuation" (bool).
int compareText(const QString &a, const QString &b, std::optional<Language> language = {}, const QJsonObject &options = {});

// Lower case under the language's rules (Turkish "I" -> "ı", "İ" -> "i").
QString toLocaleLower(const QString &text, std::optional<Language> language = {});

} // namespace mirvane::i18n
