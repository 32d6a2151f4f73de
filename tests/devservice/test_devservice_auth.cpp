/*
 * Tests the account endpoints on one shared harness: registration rules, duplicate refusal, login,
 * refresh-token rotation, one-use handoff codes, bearer-token checks and profile updates. Each
 * slot registers its own users under distinct names, so the slots do not collide in the shared
 * user table. Some checks read the service's state directly, such as the size of the users table,
 * or mint tokens with the service's Jwt or a separately keyed Jwt. Handoff codes come from
 * issueHandoffCode through the issueHandoff helper, which is defined after the class.
 */
#include "auth/jwt.h"
#include "core/clock.h"
#include "service_harness.h"

using namespace mirvane::devservice;
using namespace mirvane::devservice::testing;

class TestDevserviceAuth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness = std::make_unique<ServiceHarness>(); }

    // Each row's changes overwrite fields of a valid base body, so a row tests one rule. The empty
    // object is the accepted case.
    void registrationRules_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("accepted") << QJsonObject{} << 201 << QString();
        // Mixed case is accepted, and registrationRules checks that the stored username is the
        // lowered form.
        QTest::newRow("upper case is lowered") << QJsonObject{{"username", "MiXeD.Case"}} << 201 << QString();
        // Usernames of 2 and of 33 characters are both refused; the base names "rulesN" lie inside
        // the accepted length.
        QTest::newRow("two letters") << QJsonObject{{"username", "ab"}} << 400 << "auth.username_invalid";
        QTest::newRow("33 letters") << QJsonObject{{"username", QString(33, u'a')}} << 400 << "auth.username_invalid";
        QTest::newRow("double separator") << QJsonObject{{"username", "a..b"}} << 400 << "auth.username_invalid";
        QTest::newRow("trailing separator") << QJsonObject{{"username", "abc_"}} << 400 << "auth.username_invalid";
        QTest::newRow("non-ASCII") << QJsonObject{{"username", "çağrı"}} << 400 << "auth.username_invalid";
        QTest::newRow("email without domain") << QJsonObject{{"email", "someone@"}} << 400 << "auth.email_invalid";
        QTest::newRow("short password") << QJsonObject{{"password", "1234567"}} << 400 << "auth.password_invalid";
        QTest::newRow("long display name") << QJsonObject{{"displayName", QString(65, u'x')}} << 400 << "auth.display_name_invalid";
        QTest::newRow("agreements missing") << QJsonObject{{"acceptedLegalDocuments", QJsonArray{}}} << 400 << "auth.legal_documents_required";
        // An outdated terms-of-service version is refused with the same code as a missing document
        // list.
        QTest::newRow("old agreement version") << QJsonObject{{"acceptedLegalDocuments", QJsonArray{
            QJsonObject{{"slug", "terms-of-service"}, {"version", "2020-01"}},
            QJsonObject{{"slug", "privacy-policy"}, {"version", "2026-01"}}}}} << 400 << "auth.legal_documents_required";
        // A field of the wrong JSON type gives the generic request.invalid rather than a
        // field-specific code.
        QTest::newRow("username of wrong type") << QJsonObject{{"username", 42}} << 400 << "request.invalid";
    }

    void registrationRules()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The data-driven slot runs once per row, and the static serial gives each run fresh names
        // such as rules1 and rules2. Without it, accepted rows would make later rows fail as
        // duplicates.
        static int serial = 0;
        ++serial;
        QJsonObject body{{"username", QStringLiteral("rules%1").arg(serial)},
                         {"email", QStringLiteral("rules%1@example.test").arg(serial)},
                         {"password", "password1"},
                         {"acceptedLegalDocuments", harness->requiredDocuments()}};
        // insert() replaces existing keys, so a row's value overrides the base field of the same
        // name.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            body.insert(it.key(), it.value());
        // Counted before the request, so a refused registration can be checked to have added no
        // row.
        const int usersBefore = harness->service->state().table("users").size();
        const HttpResult result = harness->request("POST", "/auth/register", body);
        QCOMPARE(result.status, status);
        if (status == 201) {
            const QJsonObject user = result.object().value("user").toObject();
            QCOMPARE(user.value("username").toString(), body.value("username").toString().toLower());
            // With no displayName given, the display name equals the lowered username.
            QCOMPARE(user.value("displayName").toString(), user.value("username").toString());
            QVERIFY(!tokenOf(result.object()).isEmpty());
        } else {
            QCOMPARE(result.code(), code);
            // Every refused registration also carries a metadata object beside its code.
            QVERIFY(result.object().value("metadata").isObject());
            QCOMPARE(harness->service->state().table("users").size(), usersBefore);
        }
    }

    void duplicatesAreRefused()
    {
        harness->registerUser("dupe");
        QJsonObject body{{"username", "dupe"}, {"email", "other@example.test"}, {"password", "password1"},
                         {"acceptedLegalDocuments", harness->requiredDocuments()}};
        QCOMPARE(harness->request("POST", "/auth/register", body).code(), "auth.username_taken");
        body.insert("username", "dupe2");
        // The email differs from the existing one only in case and is still taken, so emails are
        // compared case-insensitively.
        body.insert("email", "DUPE@example.test");
        QCOMPARE(harness->request("POST", "/auth/register", body).code(), "auth.email_taken");
    }

    void login()
    {
        harness->registerUser("logan", "correct horse");
        QCOMPARE(harness->request("POST", "/auth/login", QJsonObject{{"identifier", "logan"}, {"password", "correct horse"}}).status, 200);
        // The identifier may be the email in any case as well as the username.
        QCOMPARE(harness->request("POST", "/auth/login", QJsonObject{{"identifier", "LOGAN@example.test"}, {"password", "correct horse"}}).status, 200);
        const HttpResult wrong = harness->request("POST", "/auth/login", QJsonObject{{"identifier", "logan"}, {"password", "wrong horse"}});
        // A wrong password gets 400 with auth.invalid_credentials, and the unknown identifier on
        // the next line gets the same code.
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.code(), "auth.invalid_credentials");
        QCOMPARE(harness->request("POST", "/auth/login", QJsonObject{{"identifier", "nobody"}, {"password", "x"}}).code(), "auth.invalid_credentials");
        // A whitespace-only identifier counts as empty and gets auth.credential_required.
        QCOMPARE(harness->request("POST", "/auth/login", QJsonObject{{"identifier", "  "}, {"password", "x"}}).code(), "auth.credential_required");
    }

    void refreshRotates()
    {
        const QJsonObject first = harness->registerUser("rota");
        const QString spent = first.value("refreshToken").toString();
        const HttpResult second = harness->request("POST", "/auth/refresh", QJsonObject{{"token", spent}});
        QCOMPARE(second.status, 200);
        QVERIFY(second.object().value("refreshToken").toString() != spent);
        QCOMPARE(second.object().value("user").toObject().value("username").toString(), "rota");
        // The spent token now gets 401, while the token issued in its place still works, so each
        // refresh replaces the old token.
        const HttpResult again = harness->request("POST", "/auth/refresh", QJsonObject{{"token", spent}});
        QCOMPARE(again.status, 401);
        QCOMPARE(again.code(), "auth.refresh_token_invalid");
        QCOMPARE(harness->request("POST", "/auth/refresh", QJsonObject{{"token", second.object().value("refreshToken")}}).status, 200);
    }

    void handoffIsOneUse()
    {
        const QJsonObject auth = harness->registerUser("handy");
        // A missing code and an unknown code give different errors.
        const HttpResult missing = harness->request("POST", "/auth/handoff/exchange", QJsonObject{});
        QCOMPARE(missing.code(), "auth.handoff_code_required");
        QCOMPARE(harness->request("POST", "/auth/handoff/exchange", QJsonObject{{"code", "made-up"}}).code(), "auth.handoff_code_invalid");
        const QString code = issueHandoff(idOf(auth));
        const HttpResult exchanged = harness->request("POST", "/auth/handoff/exchange", QJsonObject{{"code", code}});
        QCOMPARE(exchanged.status, 200);
        QCOMPARE(idOf(exchanged.object()), idOf(auth));
        // Exchanging the same code a second time fails, so a code works once.
        QCOMPARE(harness->request("POST", "/auth/handoff/exchange", QJsonObject{{"code", code}}).code(), "auth.handoff_code_invalid");
    }

    void bearerChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no token") << "none";
        QTest::newRow("forged signature") << "forged";
        QTest::newRow("expired") << "expired";
        QTest::newRow("other secret") << "otherSecret";
        QTest::newRow("unsigned") << "unsigned";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("unknown user") << "unknownUser";
    }

    void bearerChecks()
    {
        QFETCH(QString, kind);
        // Static, so the "bearer" user is registered on the first row only. A second registration
        // of that name would be refused as a duplicate.
        static const QJsonObject auth = harness->registerUser("bearer");
        const QString valid = tokenOf(auth);
        const qint64 now = nowSeconds();
        QString token;
        if (kind == "forged") {
            // Keeps the valid header and signature but swaps in claims for another user, so the
            // signature no longer matches the payload.
            QStringList parts = valid.split('.');
            QJsonObject claims{{"sub", idOf(harness->registerUser("victim"))}, {"exp", double(now + 600)}};
            parts[1] = QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            token = parts.join('.');
        } else if (kind == "expired") {
            // The exp is one second in the past, signed with the service's own key.
            token = harness->service->jwt().sign(QJsonObject{{"sub", idOf(auth)}, {"exp", double(now - 1)}});
        } else if (kind == "otherSecret") {
            // Well formed, but signed with a key the service does not hold.
            token = Jwt("another secret").sign(QJsonObject{{"sub", idOf(auth)}, {"exp", double(now + 600)}});
        } else if (kind == "unsigned") {
            const auto enc = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
            // Declares alg "none" and ends with an empty signature part.
            token = QString::fromLatin1(enc({{"alg", "none"}}) + '.' + enc({{"sub", idOf(auth)}, {"exp", double(now + 600)}}) + '.');
        } else if (kind == "garbage") {
            token = "not.a.token";
        } else if (kind == "unknownUser") {
            // Properly signed, but for a fresh id that belongs to no user.
            token = harness->service->jwt().sign(QJsonObject{{"sub", newId()}, {"exp", double(now + 600)}});
        }
        const HttpResult result = harness->request("GET", "/users/me", {}, token);
        // Every variant, including no token at all, gets the same 401 code.
        QCOMPARE(result.status, 401);
        QCOMPARE(result.code(), "auth.authentication_required");
        // The valid token still works after each row, so a rejected token never touches the real
        // session.
        QCOMPARE(harness->request("GET", "/users/me", {}, valid).status, 200);
    }

    void updateOwnProfile()
    {
        const QJsonObject auth = harness->registerUser("profiler");
        const QString token = tokenOf(auth);
        // Surrounding spaces are trimmed from displayName.
        HttpResult result = harness->request("PATCH", "/users/me", QJsonObject{{"displayName", "  Pro Filer "}}, token);
        QCOMPARE(result.status, 200);
        QCOMPARE(result.object().value("displayName").toString(), "Pro Filer");
        result = harness->request("PATCH", "/users/me", QJsonObject{{"status", "dnd"}, {"allowDirectMessagesFromNonFriends", false}}, token);
        QCOMPARE(result.object().value("status").toString(), "dnd");
        QCOMPARE(result.object().value("allowDirectMessagesFromNonFriends").toBool(), false);
        // Bad input changes nothing, not even the members that were valid.
        QCOMPARE(harness->request("PATCH", "/users/me", QJsonObject{{"displayName", "Other"}, {"status", "busy"}}, token).status, 400);
        QCOMPARE(harness->request("PATCH", "/users/me", QJsonObject{{"displayName", "Other"}, {"allowDirectMessagesFromNonFriends", "yes"}}, token).status, 400);
        const QJsonObject me = harness->request("GET", "/users/me", {}, token).object();
        QCOMPARE(me.value("displayName").toString(), "Pro Filer");
        QCOMPARE(me.value("status").toString(), "dnd");
        // The stored password hash is not part of the profile response.
        QVERIFY(!me.contains("passwordHash"));
    }

private:
    // Declared here and defined after auth/sessions.h is included, below the class.
    QString issueHandoff(const QString &userId);
    std::unique_ptr<ServiceHarness> harness;
};

#include "auth/sessions.h"

// Issues a handoff code for userId on the harness's service. The tests then exchange it once
// through the public route.
QString TestDevserviceAuth::issueHandoff(const QString &userId)
{
    return issueHandoffCode(*harness->service, userId);
}

QTEST_GUILESS_MAIN(TestDevserviceAuth)
#include "test_devservice_auth.moc"
