#pragma once
#include "client/i18n/language.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>


namespace mirvane {

class SettingsStore;

namespace i18n {

// Translates and formats in one fixed language. Views reach it through LocalizationContext::tr,
// so that bindings using any of these are evaluated again when the language changes.
class Translator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale CONSTANT)
public:
    Translator(Language language, QObject *parent);
    QString locale() const { return languageCode(m_language); }
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &params = {}) const;
    // The formatting helpers of formatting.h and collation.h; options as there.
    Q_INVOKABLE QString formatDate(const QVariant &value, const QJsonObject &options = {}) const;
    Q_INVOKABLE QString formatTime(const QVariant &value, const QJsonObject &options = {}) const;
    Q_INVOKABLE QString formatDateTime(const QVariant &value, const QJsonObject &options = {}) const;
    Q_INVOKABLE QString formatNumber(double value, const QJsonObject &options = {}) const;
    Q_INVOKABLE QString formatRelativeTime(const QVariant &value) const;
    Q_INVOKABLE int compareText(const QString &a, const QString &b, const QJsonObject &options = {}) const;
    Q_INVOKABLE QString toLocaleLower(const QString &text) const;

private:
    Language m_language;
};

// What views see as "I18n". In a binding write I18n.tr.t("key", {count: n}): the binding
// reads the tr property, which points at another Translator when the language changes,
// so every such binding is evaluated again on a change of the preference or of the
// system language.
class LocalizationContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(QString localePreference READ localePreference WRITE setLocalePreference NOTIFY localePreferenceChanged)
    Q_PROPERTY(mirvane::i18n::Translator *tr READ tr NOTIFY localeChanged)
public:
    explicit LocalizationContext(SettingsStore *settings, QObject *parent = nullptr);

    QString locale() const { return languageCode(m_language); }
    QString localePreference() const;
    Q_INVOKABLE void setLocalePreference(const QString &preference);
    Translator *tr() const;

    // Re-reads the preference and the system language (also done on QEvent::LocaleChange).
    void refresh();

signals:
    void localeChanged();
    void localePreferenceChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<SettingsStore> m_settings;
    Language m_language;
    Translator *m_en;
    Translator *m_tr;
};

} // namespace i18n
} // namespace mirvane
