#pragma once
// One cache per kind of ICU formatter: built once per language and options, then reused.
#include "client/i18n/language.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace mirvane::i18n {

template <typename Formatter>
class FormatterCache {
public:
    using Factory = std::unique_ptr<Formatter> (*)(Language, const QJsonObject &);

    // Null when ICU cannot build the formatter (the failure is remembered too).
    Formatter *get(Language language, const QJsonObject &options, Factory create)
    {
        // Lists format many values alike in a row: skip building the key for a repeat.
        if (m_last && m_lastLanguage == language && m_lastOptions == options)
            return m_last;
        const QString key = cacheKey(language, options);
        auto it = m_formatters.find(key);
        if (it == m_formatters.end())
            it = m_formatters.emplace(key, std::shared_ptr<Formatter>(create(language, options)));
        m_last = it->get();
        m_lastLanguage = language;
        m_lastOptions = options;
        return m_last;
    }

    // The language and the options as JSON; absent options count as null.
    static QString cacheKey(Language language, const QJsonObject &options)
    {
        const QString json = options.isEmpty() ? QStringLiteral("null")
                                               : QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
        return languageCode(language) + u'|' + json;
    }

private:
    QHash<QString, std::shared_ptr<Formatter>> m_formatters;
    Formatter *m_last = nullptr;
    Language m_lastLanguage = Language::Tr;
    QJsonObject m_lastOptions;
};

} // namespace mirvane::i18n
