#pragma once
#include "client/i18n/language.h"
#include "client/i18n/text_template.h"

#include <QJsonObject>
#include <QMutex>
#include <memory>
#include <unordered_map>

namespace mirvane::i18n {

// The English and Turkish tables. A key missing from the chosen language is looked up in
// the Turkish table; missing from both, the key itself. An entry is parsed the first time
// it is asked for and kept: a run shows a small part of either table, and parsing both
// whole at start-up cost more memory than the raw tables themselves.
class TranslationTables {
public:
    TranslationTables(const QJsonObject &en, const QJsonObject &tr);
    // Tables read from these files when first needed: a run in one language never reads
    // the other unless a key is missing from it.
    TranslationTables(const QString &enPath, const QString &trPath);
    // The tables compiled into the program (:/i18n/en.json and :/i18n/tr.json).
    static std::shared_ptr<const TranslationTables> fromResources();
    // One table file as JSON; empty (and logged) when missing or not an object.
    static QJsonObject readTableFile(const QString &path);

    QString translate(Language language, const QString &key, const QVariantMap &params = {}) const;
    // The entry a lookup reaches, or null when neither table holds the key. It stays valid
    // as long as the tables do.
    const TextTemplate *find(Language language, const QString &key) const;

private:
    struct KeyHash {
        size_t operator()(const QString &key) const noexcept { return qHash(key); }
    };
    struct Table {
        // Read into raw on first use, then cleared.
        mutable QString path;
        mutable QJsonObject raw;
        // Node-based, so an entry's address survives later insertions.
        mutable std::unordered_map<QString, TextTemplate, KeyHash> parsed;
    };
    const TextTemplate *entry(const Table &table, const QString &key) const;

    Table m_en;
    Table m_tr;
    // Lookups may come from any thread.
    mutable QMutex m_mutex;
};

// The tables translate() and translateIn() read: the compiled-in ones unless replaced.
const TranslationTables &activeTables();
// Tests hand in their own tables here; null goes back to the compiled-in ones.
void setActiveTables(std::shared_ptr<const TranslationTables> tables);

} // namespace mirvane::i18n
