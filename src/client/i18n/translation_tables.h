#pragma once
#include "client/i18n/language.h"
#include "client/i18n/text_template.h"

#include <QHash>
#include <QJsonObject>
#include <memory>

namespace mirvane::i18n {

// The English and Turkish tables, parsed once. A key missing from the chosen
// language is looked up in the Turkish table; missing from both, the key itself.
class TranslationTables {
public:
    TranslationTables(const QJsonObject &en, const QJsonObject &tr);
    // The tables compiled into the program (:/i18n/en.json and :/i18n/tr.json).
    static std::shared_ptr<const TranslationTables> fromResources();
    // One table file as JSON; empty (and logged) when missing or not an object.
    static QJsonObject readTableFile(const QString &path);

    QString translate(Language language, const QString &key, const QVariantMap &params = {}) const;
    // The entry a lookup reaches, or null when neither table holds the key.
    const TextTemplate *find(Language language, const QString &key) const;

private:
    using Table = QHash<QString, TextTemplate>;
    static Table parseTable(const QJsonObject &object);
    Table m_en;
    Table m_tr;
};

// The tables translate() and translateIn() read: the compiled-in ones unless replaced.
const TranslationTables &activeTables();
// Tests hand in their own tables here; null goes back to the compiled-in ones.
void setActiveTables(std::shared_ptr<const TranslationTables> tables);

} // namespace mirvane::i18n
