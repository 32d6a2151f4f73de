/*
 * Exposes translation and formatting to views. Each Translator forwards to the free i18n functions
 * with its own fixed language, and LocalizationContext hands out the English or the Turkish one as
 * tr. The language is recomputed when the settings store reports a new preference or the
 * application receives a locale change. Only a real change emits localeChanged and the
 * process-wide languageChange signal.
 */
#include "client/i18n/localization_context.h"

#include "client/i18n/collation.h"
#include "client/i18n/formatting.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/state/settings_store.h"

#include <QCoreApplication>
#include <QEvent>

namespace mirvane::i18n {

Translator::Translator(Language language, QObject *parent) : QObject(parent), m_language(language) {}

QString Translator::t(const QString &key, const QVariantMap &params) const { return translateIn(m_language, key, params); }

QString Translator::formatDate(const QVariant &value, const QJsonObject &options) const
{
    return i18n::formatDate(value, options, m_language);
}

QString Translator::formatTime(const QVariant &value, const QJsonObject &options) const
{
    return i18n::formatTime(value, options, m_language);
}

QString Translator::formatDateTime(const QVariant &value, const QJsonObject &options) const
{
    return i18n::formatDateTime(value, options, m_language);
}

QString Translator::formatNumber(double value, const QJsonObject &options) const
{
    return i18n::formatNumber(value, options, m_language);
}

QString Translator::formatRelativeTime(const QVariant &value) const { return i18n::formatRelativeTime(value, m_language); }

int Translator::compareText(const QString &a, const QString &b, const QJsonObject &options) const
{
    return i18n::compareText(a, b, m_language, options);
}

QString Translator::toLocaleLower(const QString &text) const { return i18n::toLocaleLower(text, m_language); }

// m_language calls localePreference(), which reads m_settings. This works only because m_settings
// is declared, and so initialised, before m_language.
LocalizationContext::LocalizationContext(SettingsStore *settings, QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_language(resolveLocale(localePreference(), systemLanguageTag())),
      m_en(new Translator(Language::En, this)),
      m_tr(new Translator(Language::Tr, this))
{
    // Registers the same store for currentLanguage, so free calls and this context follow one
    // preference.
    useSettingsStore(settings);
    if (settings) {
        connect(settings, &SettingsStore::localePreferenceChanged, this, [this] {
            // This signal fires on every preference change, even when the resolved language stays
            // the same, e.g. "system" to "en" on an English system.
            emit localePreferenceChanged();
            refresh();
        });
    }
    // The operating system announces a language change to the application object.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

QString LocalizationContext::localePreference() const
{
    return m_settings ? m_settings->localePreference() : QStringLiteral("system");
}

void LocalizationContext::setLocalePreference(const QString &preference)
{
    if (m_settings)
        m_settings->setLocalePreference(preference);
}

// Returning a different object is what makes bindings that read tr evaluate again.
Translator *LocalizationContext::tr() const { return m_language == Language::En ? m_en : m_tr; }

void LocalizationContext::refresh()
{
    const Language language = resolveLocale(localePreference(), systemLanguageTag());
    // When the language is unchanged, no signal is emitted.
    if (language == m_language)
        return;
    m_language = language;
    emit localeChanged();
    emit languageChange().changed();
}

bool LocalizationContext::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        refresh();
    // Passes every event on; the filter never consumes one.
    return QObject::eventFilter(watched, event);
}

} // namespace mirvane::i18n
