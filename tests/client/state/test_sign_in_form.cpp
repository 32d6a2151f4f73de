/*
 * Checks SignInForm, the login and registration form that validates fields, loads legal documents
 * and submits to the auth endpoints. Fixture links in-memory storages to SessionTokens,
 * SessionTokens to AuthStore, and AuthStore with a RecordingTransport to the form. The transport
 * answers each path from its replies map and records each request, so tests can set canned results
 * and inspect sent bodies. Submits are awaited with test::awaitTask. The legal catalogue loads on
 * its own after switching to register mode, so tests wait for it with QTRY before relying on it.
 */
#include "client/i18n/localization_context.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/settings_store.h"
#include "client/state/sign_in_form.h"
#include "client/api/recording_transport.h"
#include "support/await_task.h"
#include "support/test_tokens.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// Registers ApiReply with the meta-type system so it can be used as a QTest data column in
// signInErrors_data.
Q_DECLARE_METATYPE(mirvane::ApiReply)

using namespace mirvane;

namespace {

// Builds one catalogue entry shaped like the /legal/catalog reply. The title simply reuses the
// slug.
QJsonObject document(const QString &slug, const QString &version, bool required)
{
    return {{QStringLiteral("slug"), slug},
            {QStringLiteral("version"), version},
            {QStringLiteral("title"), slug},
            {QStringLiteral("requiredForRegistration"), required}};
}

// Members are built in declaration order: tokens needs the three storages, auth needs tokens and
// storage, and form needs rest and auth. Reordering them would hand a constructor an unbuilt
// member.
struct Fixture {
    MemoryKeyValueStorage secrets, storage, perRun;
    SessionTokens tokens{secrets, storage, perRun, QStringLiteral("http://127.0.0.1:9/api")};
    AuthStore auth{tokens, storage};
    testing::RecordingTransport rest;
    SignInForm form{rest, auth};

    Fixture()
    {
        // Default catalogue with two required documents and one optional one. Tests expect only
        // the two required documents to count.
        rest.replies.insert(QStringLiteral("/legal/catalog"),
                            ApiReply::success(QJsonObject{
                                {QStringLiteral("documents"),
                                 QJsonArray{document(QStringLiteral("terms"), QStringLiteral("2"), true),
                                            document(QStringLiteral("privacy"), QStringLiteral("5"), true),
                                            document(QStringLiteral("marketing"), QStringLiteral("1"), false)}}}));
    }

    // Fills a registration that passes every rule. The display name has padding, which the submit
    // body shows trimmed to "Ada". The password is exactly 8 characters, the shortest length
    // accepted.
    void fillRegistration()
    {
        form.setMode(QStringLiteral("register"));
        form.setUsername(QStringLiteral("ada.l"));
        form.setDisplayName(QStringLiteral("  Ada  "));
        form.setEmail(QStringLiteral("ada@example.com"));
        form.setPassword(QStringLiteral("12345678"));
    }
};

// Looks up a translation key in the current language, so expected messages match the form's own
// text.
QString text(const char *key) { return i18n::translate(QString::fromLatin1(key)); }

} // namespace

class TestSignInForm : public QObject {
    Q_OBJECT
private slots:
    // Rows pin the username rule: 3 to 32 characters, lower-case ASCII letters and digits, and the
    // separators dot, underscore and hyphen only between other characters and never two in a row.
    void usernameRule_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ada" << true;
        QTest::newRow("separators between") << "a.b_c-d9" << true;
        QTest::newRow("too short") << "ab" << false;
        QTest::newRow("longest") << QString(32, QLatin1Char('a')) << true;
        QTest::newRow("too long") << QString(33, QLatin1Char('a')) << false;
        QTest::newRow("leading separator") << ".ada" << false;
        QTest::newRow("trailing separator") << "ada_" << false;
        QTest::newRow("double separator") << "a..da" << false;
        // The validator rejects upper case, although setUsername lower-cases what is typed before
        // it is checked.
        QTest::newRow("upper case") << "Ada" << false;
        QTest::newRow("non-ASCII letter") << QStringLiteral("ayşe") << false;
        QTest::newRow("space") << "ad a" << false;
    }
    void usernameRule()
    {
        QFETCH(QString, username);
        QFETCH(bool, valid);
        QCOMPARE(SignInForm::isValidUsername(username), valid);
    }

    // Rows pin the email rule: exactly one @, a non-empty local part, domain labels that do not
    // start with a hyphen, and no inner spaces. A dotless host is allowed.
    void emailRule_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "a@b.co" << true;
        QTest::newRow("no domain dot") << "a@localhost" << true;
        QTest::newRow("no at") << "ab.co" << false;
        QTest::newRow("two ats") << "a@b@c" << false;
        QTest::newRow("empty local") << "@b.co" << false;
        QTest::newRow("label starting with hyphen") << "a@-b.co" << false;
        QTest::newRow("space") << "a b@c.co" << false;
        QTest::newRow("surrounding spaces") << " a@b.co " << true; // sent trimmed
        // Whitespace alone trims to nothing and fails.
        QTest::newRow("only spaces") << "   " << false;
    }
    void emailRule()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(SignInForm::isValidEmail(email), valid);
    }

    // The default mode is login, which needs an identifier and a password. Seven characters is one
    // short of the 8-character minimum.
    void fieldRulesGateSubmit()
    {
        Fixture f;
        f.form.setIdentifier(QStringLiteral("ada"));
        f.form.setPassword(QStringLiteral("1234567"));
        QVERIFY(!f.form.canSubmit());
        f.form.setPassword(QStringLiteral("12345678"));
        QVERIFY(f.form.canSubmit());

        f.fillRegistration();
        f.form.setUsername(QStringLiteral("ADA.L"));
        // The setter itself lower-cases the input, so "ADA.L" passes the lower-case-only username
        // rule.
        QCOMPARE(f.form.username(), QStringLiteral("ada.l")); // lower-cased as typed
        QVERIFY(f.form.canSubmit());
        // 65 characters is over the display-name limit. An empty name is allowed because the field
        // is optional.
        f.form.setDisplayName(QString(65, QLatin1Char('x')));
        QVERIFY(!f.form.canSubmit());
        f.form.setDisplayName(QString());
        QVERIFY(f.form.canSubmit()); // optional
        f.form.setEmail(QStringLiteral("nope"));
        QVERIFY(!f.form.canSubmit());
    }

    // What the view shows under each field, and what gates submitting, is one rule.
    void fieldProblemsNameTheBrokenRules_data()
    {
        // Each row fills one mode's fields. "problems" maps each failing field to the translation
        // key the view shows, and an empty map means the form can be submitted.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QVariantMap>("problems");
        // Problems are reported as translation keys, not as translated text.
        const QString required = QStringLiteral("errors.api.auth.credential_required");
        const QString shortPassword = QStringLiteral("login.placeholder.passwordRegister");
        const QString badEmail = QStringLiteral("errors.api.auth.email_invalid");
        // A trailing space in the identifier is trimmed, so it is not a problem.
        QTest::newRow("login, all fine") << "login" << "ada " << "" << "12345678" << QVariantMap{};
        QTest::newRow("login, blank identifier") << "login" << "  " << "" << "12345678"
                                                 << QVariantMap{{"identifier", required}};
        QTest::newRow("login, short password") << "login" << "ada" << "" << "1234567"
                                               << QVariantMap{{"password", shortPassword}};
        QTest::newRow("register, trailing space in email") << "register" << "" << "ada@example.com " << "12345678"
                                                           << QVariantMap{};
        QTest::newRow("register, host without a dot") << "register" << "" << "a@localhost" << "12345678" << QVariantMap{};
        // Every broken rule is reported at once, not only the first one.
        QTest::newRow("register, no host") << "register" << "" << "ada@" << ""
                                           << QVariantMap{{"email", badEmail}, {"password", shortPassword}};
    }
    void fieldProblemsNameTheBrokenRules()
    {
        QFETCH(QString, mode);
        QFETCH(QString, identifier);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QVariantMap, problems);
        Fixture f;
        f.form.setMode(mode);
        // A valid username is set in every row, so only the row's own fields can cause problems.
        f.form.setUsername(QStringLiteral("ada"));
        f.form.setIdentifier(identifier);
        f.form.setEmail(email);
        f.form.setPassword(password);
        QCOMPARE(f.form.fieldProblems(), problems);
        // Problems and submit gating come from the same rule: submit is allowed only when the map
        // is empty.
        QCOMPARE(f.form.canSubmit(), problems.isEmpty());
        // Only clean login rows go on to submit.
        if (mode == QLatin1String("register") || !problems.isEmpty())
            return;
        // What passes the rule goes out as judged.
        f.rest.replies.insert(QStringLiteral("/auth/login"), ApiReply::failure(ApiError::noReply()));
        QVERIFY(test::awaitTask(f.form.submit()));
        const QJsonObject body = f.rest.requests.last().body->toObject();
        // The identifier is sent trimmed, just as it was judged.
        QCOMPARE(body.value(QLatin1String("identifier")).toString(), identifier.trimmed());
    }

    void errorsFollowTheLanguage()
    {
        // Settings with no storage work from memory. The localization context makes the
        // translation helpers follow this store's locale preference.
        SettingsStore settings{nullptr};
        i18n::LocalizationContext localization{&settings};
        settings.setLocalePreference(QStringLiteral("en"));
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/auth/login"),
                              ApiReply::failure(ApiError::fromReply(401, R"({"code":"auth.invalid_credentials"})")));
        // The catalogue fails so that register mode produces a legalError to re-translate later.
        f.rest.replies.insert(QStringLiteral("/legal/catalog"), ApiReply::failure(ApiError::noReply()));
        f.form.setIdentifier(QStringLiteral("ada"));
        f.form.setPassword(QStringLiteral("12345678"));
        QVERIFY(test::awaitTask(f.form.submit()));
        const auto in = [](i18n::Language language, const char *key) {
            return i18n::translateIn(language, QString::fromLatin1(key));
        };
        QCOMPARE(f.form.error(), in(i18n::Language::En, "errors.api.auth.invalid_credentials"));
        // Changing the language must re-emit errorChanged once and re-translate the stored error
        // without a new submit.
        QSignalSpy errorChanged(&f.form, &SignInForm::errorChanged);
        settings.setLocalePreference(QStringLiteral("tr"));
        QCOMPARE(errorChanged.count(), 1);
        QCOMPARE(f.form.error(), in(i18n::Language::Tr, "errors.api.auth.invalid_credentials"));

        f.form.setMode(QStringLiteral("register"));
        // Switching to register starts the catalogue load. The test waits until it has failed.
        QTRY_VERIFY(!f.form.legalLoading());
        QCOMPARE(f.form.legalError(), in(i18n::Language::Tr, "errors.common.network"));
        settings.setLocalePreference(QStringLiteral("en"));
        QCOMPARE(f.form.legalError(), in(i18n::Language::En, "errors.common.network"));
        // Unhooks the translation helpers from settings, which is destroyed when this test
        // returns.
        i18n::useSettingsStore(nullptr);
    }

    // Accepting a document and opening it, then switching modes, must clear the open document and,
    // on returning to register, the acceptance. Neither switch may fetch the catalogue again.
    void switchingModeResetsAgreementsAndFillsIdentifier()
    {
        Fixture f;
        f.fillRegistration();
        // The optional marketing document is not listed among the required ones.
        QTRY_COMPARE(f.form.requiredDocuments().size(), 2); // not the optional one
        f.form.setAccepted(QStringLiteral("terms"), true);
        f.form.showDocument(QStringLiteral("terms"));
        QVERIFY(f.form.isAccepted(QStringLiteral("terms")));

        f.form.switchMode();
        QCOMPARE(f.form.mode(), QStringLiteral("login"));
        // The login identifier is filled from the registration email when there is one, ahead of
        // the username.
        QCOMPARE(f.form.identifier(), QStringLiteral("ada@example.com")); // email before username
        QVERIFY(f.form.property("openDocument").isNull());
        f.form.switchMode();
        QVERIFY(!f.form.isAccepted(QStringLiteral("terms")));
        // The single recorded request is the first catalogue load.
        QCOMPARE(f.rest.requests.size(), 1); // catalogue loaded once
    }

    // Registration must be refused locally until every required document is accepted. The optional
    // one never needs accepting.
    void registrationSubmit_data()
    {
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing accepted") << QStringList{} << text("login.error.legalAcceptanceRequired");
        QTest::newRow("one of two") << QStringList{"terms"} << text("login.error.legalAcceptanceRequired");
        QTest::newRow("all accepted") << QStringList{"terms", "privacy"} << QString();
    }
    void registrationSubmit()
    {
        QFETCH(QStringList, accept);
        QFETCH(QString, error);
        Fixture f;
        // A register reply carrying tokens, so a successful submit leaves auth signed in.
        f.rest.replies.insert(QStringLiteral("/auth/register"),
                              ApiReply::success(test::makeAuthReply(QStringLiteral("a1"), QStringLiteral("r1"))));
        f.fillRegistration();
        QTRY_COMPARE(f.form.requiredDocuments().size(), 2);
        for (const QString &slug : accept)
            f.form.setAccepted(slug, true);

        QVERIFY(test::awaitTask(f.form.submit()));
        QCOMPARE(f.form.error(), error);
        // busy is false again whether the submit was refused or completed.
        QVERIFY(!f.form.busy());
        QCOMPARE(f.auth.isAuthenticated(), error.isEmpty());
        if (!error.isEmpty())
            return;
        const QJsonObject body = f.rest.requests.last().body->toObject();
        // The username goes out lower-cased and the display name trimmed.
        QCOMPARE(body.value(QLatin1String("username")).toString(), QStringLiteral("ada.l"));
        QCOMPARE(body.value(QLatin1String("displayName")).toString(), QStringLiteral("Ada"));
        const QJsonArray accepted = body.value(QLatin1String("acceptedLegalDocuments")).toArray();
        // Only the two accepted required documents are sent, in catalogue order, so index 1 is
        // privacy with version 5.
        QCOMPARE(accepted.size(), 2);
        QCOMPARE(accepted.at(1).toObject().value(QLatin1String("version")).toString(), QStringLiteral("5"));
    }

    // When the catalogue cannot load, submit must not register. It shows a retry message instead.
    void agreementsMissingAskForRetry()
    {
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/legal/catalog"), ApiReply::failure(ApiError::noReply()));
        f.fillRegistration();
        QTRY_VERIFY(!f.form.legalLoading());
        QVERIFY(!f.form.legalError().isEmpty());
        QVERIFY(test::awaitTask(f.form.submit()));
        QCOMPARE(f.form.error(), text("login.error.legalLoadingRetry"));
        // The one request is the failed catalogue load. No /auth/register call was made.
        QCOMPARE(f.rest.requests.size(), 1); // nothing registered
    }

    // A known service code maps to its own translated message. An unknown code, or a success reply
    // without tokens, falls back to the generic error.
    void signInErrors_data()
    {
        QTest::addColumn<ApiReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("service code") << ApiReply::failure(ApiError::fromReply(401, R"({"code":"auth.invalid_credentials"})"))
                                      << text("errors.api.auth.invalid_credentials");
        QTest::newRow("unknown code") << ApiReply::failure(ApiError::fromReply(500, R"({"code":"x.y"})"))
                                      << text("login.error.generic");
        QTest::newRow("reply without tokens") << ApiReply::success(QJsonObject{}) << text("login.error.generic");
        QTest::newRow("success") << ApiReply::success(test::makeAuthReply(QStringLiteral("a1"), QStringLiteral("r1"))) << QString();
    }
    void signInErrors()
    {
        QFETCH(ApiReply, reply);
        QFETCH(QString, error);
        Fixture f;
        f.rest.replies.insert(QStringLiteral("/auth/login"), reply);
        f.form.setIdentifier(QStringLiteral("ada"));
        f.form.setPassword(QStringLiteral("12345678"));
        QVERIFY(test::awaitTask(f.form.submit()));
        QCOMPARE(f.form.error(), error);
        // Only a reply with tokens signs the user in. Every failure row leaves auth signed out.
        QCOMPARE(f.auth.isAuthenticated(), error.isEmpty());
        const QJsonObject body = f.rest.requests.last().body->toObject();
        // The identifier is sent whatever the reply, proving each row reached the login endpoint.
        QCOMPARE(body.value(QLatin1String("identifier")).toString(), QStringLiteral("ada"));
    }
};

QTEST_GUILESS_MAIN(TestSignInForm)
#include "test_sign_in_form.moc"
