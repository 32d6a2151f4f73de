/*
 * Reads the English and Turkish tables lazily and parses each entry on its first request, caching
 * it per table. find() takes the mutex, then entry() reads the table file if its path is still set
 * and returns either the cached TextTemplate or a freshly parsed one. translate() renders what
 * find() reaches or falls back to the key.
 */
#include "client/i18n/translation_tables.h"

#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <utility>

namespace mirvane::i18n {

Q_LOGGING_CATEGORY(lcI18n, "mirvane.i18n", QtInfoMsg)

namespace {

std::shared_ptr<const TranslationTables> g_active;

} // namespace

QJsonObject TranslationTables::readTableFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcI18n) << "[i18n] translation table missing:" << path;
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        qCCritical(lcI18n) << "[i18n] translation table is not a JSON object:" << path;
    return doc.object();
}

TranslationTables::TranslationTables(const QJsonObject &en, const QJsonObject &tr)
{
    m_en.raw = en;
    m_tr.raw = tr;
}

TranslationTables::TranslationTables(const QString &enPath, const QString &trPath)
{
    m_en.path = enPath;
    m_tr.path = trPath;
}

const TextTemplate *TranslationTables::entry(const Table &table, const QString &key) const
{
    // std::exchange clears the path as it is read, so each file is read at most once; a missing or
    // malformed file leaves raw empty and every later key misses.
    if (!table.path.isEmpty())
        table.raw = readTableFile(std::exchange(table.path, QString()));
    auto parsed = table.parsed.find(key);
    if (parsed != table.parsed.end())
        return &parsed->second;
    const auto raw = table.raw.constFind(key);
    // Non-string values such as numbers or nested objects count as absent, so the lookup falls
    // through to the Turkish table or to the key.
    if (raw == table.raw.constEnd() || !raw->isString())
        return nullptr;
    return &table.parsed.emplace(key, TextTemplate::parse(key, raw->toString())).first->second;
}

std::shared_ptr<const TranslationTables> TranslationTables::fromResources()
{
    return std::make_shared<const TranslationTables>(QStringLiteral(":/i18n/en.json"),
                                                     QStringLiteral(":/i18n/tr.json"));
}

const TextTemplate *TranslationTables::find(Language language, const QString &key) const
{
    const QMutexLocker lock(&m_mutex);
    // Only English gets a first look; every other language goes straight to the Turkish table,
    // which also serves English misses.
    if (language == Language::En) {
        if (const TextTemplate *found = entry(m_en, key))
            return found;
    }
    return entry(m_tr, key);
}

QString TranslationTables::translate(Language language, const QString &key, const QVariantMap &params) const
{
    const TextTemplate *entry = find(language, key);
    // A missing key comes back as the key itself, with params ignored.
    return entry ? entry->render(params) : key;
}

const TranslationTables &activeTables()
{
    // Built on the first call unless a test has installed tables, and rebuilt after
    // setActiveTables(nullptr).
    if (!g_active)
        g_active = TranslationTables::fromResources();
    return *g_active;
}

void setActiveTables(std::shared_ptr<const TranslationTables> tables) { g_active = std::move(tables); }

} // namespace mirvane::i18n
