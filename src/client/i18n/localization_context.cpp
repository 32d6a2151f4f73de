#include "client/i18n/localization_context.h"

#include "client/i18n/translate.h"
#include "client/state/settings_store.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlContext>
#include <QQmlEngine>

namespace mirvane::i18n {

Translator::Translator(Language language, QObject *parent) : QObject(parent), m_language(language) {}

QString Translator::t(const QString &key, const QVariantMap &params) const { return translateIn(m_language, key, params); }

LocalizationContext::LocalizationContext(SettingsStore *settings, QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_language(resolveLocale(localePreference(), systemLanguageTag())),
      m_en(new Translator(Language::En, this)),
      m_tr(new Translator(Language::Tr, this))
{
    useSettingsStore(settings);
    if (settings) {
        connect(settings, &SettingsStore::localePreferenceChanged, this, [this] {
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

Translator *LocalizationContext::tr() const { return m_language == Language::En ? m_en : m_tr; }

void LocalizationContext::refresh()
{
    const Language language = resolveLocale(localePreference(), systemLanguageTag());
    if (language == m_language)
        return;
    m_language = language;
    emit localeChanged();
}

bool LocalizationContext::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        refresh();
    return QObject::eventFilter(watched, event);
}

void exposeLocalizationContext(QQmlEngine &engine, LocalizationContext &context)
{
    engine.rootContext()->setContextProperty(QStringLiteral("I18n"), &context);
}

} // namespace mirvane::i18n
