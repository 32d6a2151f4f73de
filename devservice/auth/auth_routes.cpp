/*
 * Implements the public account endpoints over the service's users, refreshTokens and handoffCodes
 * tables. Registration checks the body types, the field rules, the required agreements and
 * uniqueness, then stores a password hash and answers with a new session. Login, refresh and
 * handoff exchange also end in issueSession. Refresh tokens and handoff codes are found by their
 * secretDigest and deleted before their owner is checked, so each can succeed at most once. A
 * platform ban is reported only after the credential itself has been accepted.
 */
#include "auth/auth_routes.h"

#include "auth/legal_catalog.h"
#include "auth/passwords.h"
#include "auth/sessions.h"
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/service.h"
#include "users/user_records.h"

#include <QRegularExpression>

namespace mirvane::devservice {

namespace {

const QString kUsers = QStringLiteral("users");

Reply authError(int status, const QString &code, const QString &message)
{
    return Reply::error(status, code, message);
}

bool validUsername(const QString &name)
{
    // Lowercase letters and digits, in runs joined by at most one of '.', '_' or '-'. 'dev.user'
    // and 'a-b_c' pass; 'a..b', '.ab' and 'ab-' fail. Uppercase letters also fail, so callers
    // lowercase the name before checking it.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+([._-]?[a-z0-9]+)*$"));
    // Length counts the UTF-16 units of the whole name, so 'ab' fails here even though the pattern
    // matches it.
    return name.size() >= 3 && name.size() <= 32 && pattern.match(name).hasMatch();
}

bool validEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

QJsonObject findByIdentifier(Service &service, const QString &identifier)
{
    // Lowercasing lets 'Alice' find the stored username 'alice'. Emails are lowercased on both
    // sides because they are stored as typed.
    const QString wanted = identifier.trimmed().toLower();
    const auto found = service.state().table(kUsers).where([&](const QJsonObject &user) {
        return user.value("username").toString() == wanted
               || user.value("email").toString().toLower() == wanted;
    });
    // Returns the first match, or an empty object that callers treat as no such user.
    return found.isEmpty() ? QJsonObject() : found.first();
}

Reply platformBanned()
{
    return authError(403, QStringLiteral("auth.platform_banned"),
                     QStringLiteral("This account is restricted platform-wide."));
}

// Every required agreement must be accepted in its current version.
bool acceptsRequiredDocuments(const QJsonArray &accepted)
{
    // Only entries flagged requiredForRegistration are checked. Each needs an accepted item whose
    // slug and version both equal its own, so accepting an older version fails. Extra or unknown
    // accepted items are ignored.
    for (const QJsonValue &document : legalDocuments()) {
        const QJsonObject doc = document.toObject();
        if (!doc.value("requiredForRegistration").toBool())
            continue;
        bool found = false;
        for (const QJsonValue &item : accepted)
            found = found || (item.toObject().value("slug") == doc.value("slug")
                              && item.toObject().value("version") == doc.value("version"));
        if (!found)
            return false;
    }
    return true;
}

Reply registerUser(Service &service, RequestContext &context)
{
    BodyReader body(context.body);
    // Lowercased before validation and before the duplicate scan, so 'Alice' and 'alice' count as
    // one name.
    const QString username = body.text("username").trimmed().toLower();
    QString displayName = body.text("displayName").trimmed();
    const QString email = body.text("email").trimmed();
    const QString password = body.text("password");
    const QJsonArray accepted = body.objectList("acceptedLegalDocuments");
    // Type errors are answered before any rule check. A numeric password therefore yields
    // request.invalid rather than auth.password_invalid.
    if (body.failed())
        return body.error();

    if (!validUsername(username))
        return authError(400, QStringLiteral("auth.username_invalid"), QStringLiteral("The username does not meet the rules."));
    if (!validEmail(email))
        return authError(400, QStringLiteral("auth.email_invalid"), QStringLiteral("The email address is invalid."));
    // These sizes are QString lengths in UTF-16 units, not bytes.
    if (password.size() < 8 || password.size() > 256)
        return authError(400, QStringLiteral("auth.password_invalid"), QStringLiteral("The password needs 8 to 256 characters."));
    if (displayName.size() > 64)
        return authError(400, QStringLiteral("auth.display_name_invalid"), QStringLiteral("The display name is longer than 64 characters."));
    if (!acceptsRequiredDocuments(accepted))
        return authError(400, QStringLiteral("auth.legal_documents_required"), QStringLiteral("The required agreements were not accepted."));

    Table &users = service.state().table(kUsers);
    // A linear scan over every user. The first record that clashes decides whether the reply names
    // the username or the email.
    for (const QJsonObject &user : users.all()) {
        if (user.value("username").toString() == username)
            return authError(409, QStringLiteral("auth.username_taken"), QStringLiteral("That username is already taken."));
        if (user.value("email").toString().compare(email, Qt::CaseInsensitive) == 0)
            return authError(409, QStringLiteral("auth.email_taken"), QStringLiteral("That email address is already in use."));
    }

    // The fallback comes after the 64-unit check. Usernames are at most 32 units, so the stored
    // display name still fits.
    if (displayName.isEmpty())
        displayName = username;
    const QString id = newId();
    // The password is kept only as its hash. The accepted agreements are stored as sent, including
    // entries that were not required.
    users.put(QJsonObject{
        {"id", id},
        {"username", username},
        {"displayName", displayName},
        {"email", email},
        {"avatarUrl", QJsonValue::Null},
        {"status", "online"},
        {"isPlatformAdmin", false},
        {"allowDirectMessagesFromNonFriends", true},
        {"isBot", false},
        {"passwordHash", hashPassword(password)},
        {"acceptedLegalDocuments", accepted},
        {"createdAt", nowIso()},
    });
    // The user must be written before issueSession runs, because issueSession reads the record
    // back with findUser to build its reply.
    service.state().changed();
    // Answers 201 here; login, refresh and handoff call Reply::json without a status argument.
    return Reply::json(issueSession(service, id), 201);
}

} // namespace

void registerAuthRoutes(Service &service)
{
    // Public, so the agreements can be fetched before any account or session exists.
    service.api("GET", "/legal/catalog", [](RequestContext &) {
        return Reply::json(QJsonObject{{"documents", legalDocuments()}});
    }, Access::Public);

    service.api("POST", "/auth/register", [&service](RequestContext &context) {
        return registerUser(service, context);
    }, Access::Public);

    service.api("POST", "/auth/login", [&service](RequestContext &context) {
        BodyReader body(context.body);
        const QString identifier = body.text("identifier").trimmed();
        const QString password = body.text("password");
        if (body.failed())
            return body.error();
        // Checked after trimming, so an identifier made only of spaces is refused before any
        // lookup.
        if (identifier.isEmpty())
            return authError(400, QStringLiteral("auth.credential_required"), QStringLiteral("Username or email is required."));
        const QJsonObject user = findByIdentifier(service, identifier);
        // 400 rather than 401: the client treats 401 as an expired session.
        if (user.isEmpty() || user.value("isBot").toBool()
            || !verifyPassword(user.value("passwordHash").toString(), password))
            return authError(400, QStringLiteral("auth.invalid_credentials"), QStringLiteral("The username or password is incorrect."));
        // A ban is reported only once the password has verified, so a wrong password never reveals
        // that an account is banned.
        if (user.value("isPlatformBanned").toBool())
            return platformBanned();
        return Reply::json(issueSession(service, user.value("id").toString()));
    }, Access::Public);

    service.api("POST", "/auth/refresh", [&service](RequestContext &context) {
        BodyReader body(context.body);
        const QString token = body.text("token").trimmed();
        if (body.failed())
            return body.error();
        Table &tokens = service.state().table(QStringLiteral("refreshTokens"));
        // Only digests are stored, so the presented token is hashed to find its record.
        const QString digest = secretDigest(token);
        const QJsonObject stored = tokens.get(digest);
        // Expiry uses <=, so a token whose expiresAt equals the current second is already invalid.
        if (token.isEmpty() || stored.isEmpty() || stored.value("expiresAt").toDouble() <= nowSeconds())
            return authError(401, QStringLiteral("auth.refresh_token_invalid"), QStringLiteral("The refresh token is invalid."));
        // Rotation: the presented token is spent whatever happens next.
        tokens.remove(digest);
        service.state().changed();
        // The owner is loaded after the token is deleted. A missing, bot or banned owner therefore
        // still uses up the presented token.
        const QJsonObject user = findUser(service, stored.value("userId").toString());
        if (user.isEmpty())
            return authError(401, QStringLiteral("auth.session_user_unavailable"), QStringLiteral("The session owner could not be loaded."));
        // Answered with 400 rather than 401, for the same reason the login route gives above.
        if (user.value("isBot").toBool())
            return authError(400, QStringLiteral("auth.refresh_bot_unsupported"), QStringLiteral("Bot sessions cannot be refreshed."));
        if (user.value("isPlatformBanned").toBool())
            return platformBanned();
        return Reply::json(issueSession(service, user.value("id").toString()));
    }, Access::Public);

    service.api("POST", "/auth/handoff/exchange", [&service](RequestContext &context) {
        BodyReader body(context.body);
        const QString code = body.text("code").trimmed();
        if (body.failed())
            return body.error();
        if (code.isEmpty())
            return authError(400, QStringLiteral("auth.handoff_code_required"), QStringLiteral("A handoff code is required."));
        Table &codes = service.state().table(QStringLiteral("handoffCodes"));
        const QString digest = secretDigest(code);
        const QJsonObject stored = codes.get(digest);
        // Unlike refresh, every failure on this route is a 400, and no bot check is made.
        if (stored.isEmpty() || stored.value("expiresAt").toDouble() <= nowSeconds())
            return authError(400, QStringLiteral("auth.handoff_code_invalid"), QStringLiteral("The handoff code is invalid or has expired."));
        // Deleting the code before loading its owner keeps each code single-use, even when the
        // exchange then fails.
        codes.remove(digest);
        service.state().changed();
        const QJsonObject user = findUser(service, stored.value("userId").toString());
        if (user.isEmpty())
            return authError(400, QStringLiteral("auth.session_user_unavailable"), QStringLiteral("The session owner could not be loaded."));
        if (user.value("isPlatformBanned").toBool())
            return platformBanned();
        return Reply::json(issueSession(service, user.value("id").toString()));
    }, Access::Public);
}

} // namespace mirvane::devservice
