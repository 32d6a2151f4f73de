/*
 * Checks that LocalizationContext, exposed to QML as I18n, keeps bound properties in step with the
 * active language. A QML object binds to the context's translation, locale and formatting members.
 * The test then changes the preference through the SettingsStore, through the context itself, and
 * through a system locale change event, reading the bound properties after each step. initTestCase
 * installs the translation tables once, and cleanup clears the system language override. A spy on
 * localeChanged shows it fires only when the resolved language actually changes.
 */
#include "client/i18n/localization_context.h"
#include "client/i18n/translate.h"
#include "client/i18n/translation_tables.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/views/view_objects.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// The statically built views plugin is imported so the QML views module resolves inside the test
// binary.
Q_IMPORT_QML_PLUGIN(Mirvane_ViewsPlugin)

using namespace mirvane;
using namespace mirvane::i18n;

class TestLocalizationContext : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The count texts use the leading = form, whose {count} is filled from the params passed
        // from QML.
        const QJsonObject en{{"greeting", "Hello"}, {"count", "={count} members"}};
        const QJsonObject tr{{"greeting", "Merhaba"}, {"count", "={count} üye"}};
        setActiveTables(std::make_shared<const TranslationTables>(en, tr));
    }

    // Clearing the override after each test lets the next one see the real system language.
    void cleanup() { overrideSystemLanguageTag(std::nullopt); }

    void bindingsFollowTheLanguage()
    {
        // de-DE is neither English nor Turkish, so with the default preference the context
        // resolves to Turkish, as the first checks confirm.
        overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("de-DE")));
        MemoryKeyValueStorage storage;
        SettingsStore settings(&storage);
        LocalizationContext context(&settings);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(":/"));
        // Registers the context under the name I18n so the QML code can reach it.
        ViewObjects::attach(engine, {{"I18n", &context}});
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Mirvane.Views
            QtObject {
                property string greeting: I18n.tr.t("greeting")
                property string members: I18n.tr.t("count", {count: 3})
                property string locale: I18n.locale
                property string preference: I18n.localePreference
                property string number: I18n.tr.formatNumber(1234.5)
                property string date: I18n.tr.formatDate("2026-03-05T09:07:00Z", {day: "numeric", month: "long", timeZone: "UTC"})
                property int order: I18n.tr.compareText("ılık", "ikinci")
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // If creation fails, the component's error text becomes the failure message.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("greeting").toString(), QStringLiteral("Merhaba"));
        QCOMPARE(object->property("members").toString(), QStringLiteral("3 üye"));
        QCOMPARE(object->property("locale").toString(), QStringLiteral("tr"));
        QCOMPARE(object->property("number").toString(), QStringLiteral("1.234,5"));
        // The options ask for a numeric day and a long month in UTC, which in Turkish gives "5
        // Mart".
        QCOMPARE(object->property("date").toString(), QStringLiteral("5 Mart"));
        QVERIFY(object->property("order").toInt() < 0);

        // The preference changed through the store (e.g. the settings view).
        QSignalSpy localeSpy(&context, &LocalizationContext::localeChanged);
        // The properties are read right after the setter without waiting, so the store change must
        // reach the context and the bindings synchronously.
        settings.setLocalePreference(QStringLiteral("en"));
        QCOMPARE(object->property("greeting").toString(), QStringLiteral("Hello"));
        QCOMPARE(object->property("members").toString(), QStringLiteral("3 members"));
        QCOMPARE(object->property("locale").toString(), QStringLiteral("en"));
        QCOMPARE(object->property("preference").toString(), QStringLiteral("en"));
        QCOMPARE(object->property("number").toString(), QStringLiteral("1,234.5"));
        QCOMPARE(object->property("date").toString(), QStringLiteral("March 5"));
        QVERIFY(object->property("order").toInt() > 0); // "ı" sorts after "i" outside Turkish
        // Exactly one emission, for the switch from Turkish to English.
        QCOMPARE(localeSpy.count(), 1);

        // Back to the system language, changed through the context (from QML).
        QVERIFY(QMetaObject::invokeMethod(&context, "setLocalePreference", Q_ARG(QString, QStringLiteral("system"))));
        QCOMPARE(settings.localePreference(), QStringLiteral("system"));
        QCOMPARE(object->property("greeting").toString(), QStringLiteral("Merhaba"));

        // The operating system's language changes while the preference is "system".
        overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-GB")));
        QEvent change(QEvent::LocaleChange);
        // The LocaleChange event sent to the application makes the context read the system
        // language again. Since the preference is "system", en-GB now resolves to English.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        QCOMPARE(object->property("greeting").toString(), QStringLiteral("Hello"));
        // Three emissions in all: to English, back to Turkish through "system", then English again
        // from the event.
        QCOMPARE(localeSpy.count(), 3);

        // A preference change that keeps the language re-renders nothing.
        settings.setLocalePreference(QStringLiteral("en"));
        // "en" resolves to the same language the system en-GB already gives, so no further
        // emission occurs.
        QCOMPARE(localeSpy.count(), 3);

        // translate() outside views follows the same store.
        QCOMPARE(translate(QStringLiteral("greeting")), QStringLiteral("Hello"));
    }
};

QTEST_GUILESS_MAIN(TestLocalizationContext)
#include "test_localization_context.moc"
