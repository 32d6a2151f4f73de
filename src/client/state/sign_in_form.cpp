/*
 * Drives the sign-in and registration form. Setters store field texts and emit fieldsChanged, and
 * fieldProblems and canSubmit are worked out again on each read. Entering register mode starts
 * loading the legal catalog, and setAccepted records ticks against each required document's
 * version. submit awaits send, which checks the ticks, calls the login or register API and on
 * success hands the user and tokens to the auth store. Errors are kept as functions that produce
 * text, so they are translated when read.
 */
#include "client/state/sign_in_form.h"

#include "client/api/auth_api.h"
#include "client/api/json_read.h"
#include "client/api/legal_api.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"

#include <QRegularExpression>

namespace mirvane {

namespace {

QString firstNonEmpty(std::initializer_list<QString> values)
{
    for (const QString &value : values) {
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Documents without a slug cannot be accepted, so they are not listed.
QList<QJsonObject> requiredFrom(const QJsonValue &catalog)
{
    QList<QJsonObject> required;
    for (const QJsonObject &document : json::objects(catalog.toObject(), u"documents")) {
        if (json::boolean(document, u"requiredForRegistration") && json::nonBlankText(document, u"slug"))
            required.append(document);
    }
    return required;
}

} // namespace

SignInForm::SignInForm(RestTransport &rest, AuthStore &auth, QObject *parent)
    : QObject(parent), m_rest(rest), m_auth(auth)
{
    // Messages translate when read, so emitting their signals again after a language change makes
    // the view fetch the new-language text; nothing is emitted when no message is set.
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, [this] {
        if (m_error)
            emit errorChanged();
        if (m_legalError)
            emit legalChanged();
    });
}

bool SignInForm::isValidUsername(const QString &username)
{
    // The length is checked first, so 3 to 32 characters. The pattern allows lower-case letters
    // and digits, with single '.', '_' or '-' between them: "ab.c-d" matches, but "a..b", ".ab"
    // and "ab-" do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+([._-]?[a-z0-9]+)*$"));
    return username.size() >= usernameMin && username.size() <= usernameMax && pattern.match(username).hasMatch();
}

bool SignInForm::isValidEmail(const QString &email)
{
    // The usual form rule: a local part, "@", and dot-separated host labels.
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
        "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
    return pattern.match(email.trimmed()).hasMatch();
}

QVariantMap SignInForm::fieldProblems() const
{
    QVariantMap problems;
    // Register mode checks username, display name length and email, and ignores the identifier.
    // Login mode needs only a non-blank identifier, and the password rule applies in both modes.
    if (m_register) {
        if (!isValidUsername(m_username))
            problems.insert(QStringLiteral("username"), QStringLiteral("errors.api.auth.username_invalid"));
        if (m_displayName.size() > displayNameMax)
            problems.insert(QStringLiteral("displayName"), QStringLiteral("login.error.displayNameTooLong"));
        if (!isValidEmail(m_email))
            problems.insert(QStringLiteral("email"), QStringLiteral("errors.api.auth.email_invalid"));
    } else if (m_identifier.trimmed().isEmpty()) {
        problems.insert(QStringLiteral("identifier"), QStringLiteral("errors.api.auth.credential_required"));
    }
    if (m_password.size() < passwordMin)
        problems.insert(QStringLiteral("password"), QStringLiteral("login.placeholder.passwordRegister"));
    return problems;
}

void SignInForm::setMode(const QString &mode)
{
    if (mode != QLatin1String("login") && mode != QLatin1String("register"))
        return;
    const bool toRegister = mode == QLatin1String("register");
    if (toRegister == m_register)
        return;
    m_register = toRegister;
    setError({});
    setLegalError({});
    closeDocument();
    if (!m_acceptedVersions.isEmpty()) {
        m_acceptedVersions.clear();
        emit acceptedChanged();
    }
    m_identifier = firstNonEmpty({m_identifier, m_email, m_username});
    emit modeChanged();
    emit fieldsChanged();
    // Starts the catalog load without awaiting it, and only when no documents are held and none is
    // loading, so switching modes back and forth does not fetch again.
    if (m_register && m_documents.isEmpty() && !m_legalLoading)
        loadLegalDocuments();
}

void SignInForm::setIdentifier(const QString &value) { setText(m_identifier, value); }

void SignInForm::setUsername(const QString &value) { setText(m_username, value.toLower()); }

void SignInForm::setText(QString &field, const QString &value)
{
    if (value == field)
        return;
    field = value;
    emit fieldsChanged();
}

void SignInForm::setDisplayName(const QString &value) { setText(m_displayName, value); }

void SignInForm::setEmail(const QString &value) { setText(m_email, value); }

void SignInForm::setPassword(const QString &value) { setText(m_password, value); }

void SignInForm::setAccepted(const QString &slug, bool accepted)
{
    // An unknown slug is ignored. The first document with that slug supplies the version, and
    // acceptedChanged is emitted even when the tick did not change.
    for (const QJsonObject &document : std::as_const(m_documents)) {
        if (json::text(document, u"slug") != slug)
            continue;
        if (accepted)
            m_acceptedVersions.insert(slug, json::text(document, u"version"));
        else
            m_acceptedVersions.remove(slug);
        emit acceptedChanged();
        return;
    }
}

bool SignInForm::isAccepted(const QString &slug) const
{
    for (const QJsonObject &document : m_documents) {
        // A tick stored at version "1" stops counting once the document reads version "2", so a
        // replaced list must be accepted again. An unknown slug is never accepted.
        if (json::text(document, u"slug") == slug)
            return m_acceptedVersions.contains(slug) &&
                   m_acceptedVersions.value(slug) == json::text(document, u"version");
    }
    return false;
}

void SignInForm::showDocument(const QString &slug)
{
    for (const QJsonObject &document : std::as_const(m_documents)) {
        if (json::text(document, u"slug") == slug) {
            m_openDocument = document;
            emit openDocumentChanged();
            return;
        }
    }
}

void SignInForm::closeDocument()
{
    if (!m_openDocument)
        return;
    m_openDocument.reset();
    emit openDocumentChanged();
}

QCoro::Task<void> SignInForm::loadLegalDocuments()
{
    m_legalLoading = true;
    m_legalError = {};
    emit legalChanged();
    const ApiReply reply = co_await legalApi::getCatalog(m_rest);
    m_legalLoading = false;
    // On failure the earlier document list is kept, and an error is stored that falls back to the
    // legalUnavailable text.
    if (reply.ok()) {
        m_documents = requiredFrom(reply.body);
    } else {
        m_legalError = [error = *reply.error] {
            return i18n::apiErrorMessage(error, QStringLiteral("login.error.legalUnavailable"));
        };
    }
    emit legalChanged();
}

std::optional<QString> SignInForm::legalProblem() const
{
    // While the catalog is loading or holds no required documents, registration is refused with
    // the retry text, so an empty catalog also blocks it.
    if (m_legalLoading || m_documents.isEmpty())
        return QStringLiteral("login.error.legalLoadingRetry");
    for (const QJsonObject &document : m_documents) {
        if (!isAccepted(json::text(document, u"slug")))
            return QStringLiteral("login.error.legalAcceptanceRequired");
    }
    return std::nullopt;
}

QCoro::Task<void> SignInForm::submit()
{
    // canSubmit covers only the field rules, and legal acceptance is checked later in send, so a
    // submittable form can still fail with a legal message. busy blocks a second submit while one
    // is in flight.
    if (m_busy || !canSubmit())
        co_return;
    setError({});
    setBusy(true);
    const std::optional<Message> failure = co_await send();
    if (failure)
        setError(*failure);
    setBusy(false);
}

// The error to show, none on success. Identifier and email go out as judged: trimmed.
QCoro::Task<std::optional<SignInForm::Message>> SignInForm::send()
{
    ApiReply reply;
    if (m_register) {
        if (const auto problem = legalProblem())
            co_return std::optional<Message>([key = *problem] { return i18n::translate(key); });
        authApi::Registration registration{m_username, m_displayName.trimmed(), m_email.trimmed(), m_password, {}};
        // Every required document is sent at its current version; legalProblem has already ensured
        // each was ticked at exactly that version.
        for (const QJsonObject &document : std::as_const(m_documents))
            registration.acceptedLegalDocuments.append(
                {json::text(document, u"slug"), json::text(document, u"version")});
        reply = co_await authApi::register_(m_rest, registration);
    } else {
        reply = co_await authApi::login(m_rest, m_identifier.trimmed(), m_password);
    }
    const QJsonObject authReply = reply.body.toObject();
    // An OK reply whose body is not an auth reply also fails. It carries no error of its own, so
    // one is built from status 200 and an empty body and shown with the generic text.
    if (!reply.ok() || !isAuthReply(authReply)) {
        const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
        co_return std::optional<Message>(
            [error] { return i18n::apiErrorMessage(error, QStringLiteral("login.error.generic")); });
    }
    m_auth.setAuth(json::object(authReply, u"user"), json::text(authReply, u"accessToken"),
                   json::text(authReply, u"refreshToken"));
    co_return std::optional<Message>();
}

void SignInForm::setError(Message error)
{
    // Clearing an error that is already empty emits nothing. Any other call emits, because
    // functions cannot be compared.
    if (!error && !m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void SignInForm::setLegalError(Message error)
{
    if (!error && !m_legalError)
        return;
    m_legalError = std::move(error);
    emit legalChanged();
}

void SignInForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QVariantList SignInForm::legalDocumentsForQml() const
{
    QVariantList documents;
    for (const QJsonObject &document : m_documents)
        documents.append(document.toVariantMap());
    return documents;
}

QVariant SignInForm::openDocumentForQml() const
{
    return m_openDocument ? QVariant(m_openDocument->toVariantMap()) : QVariant();
}

QVariantMap SignInForm::acceptedVersionsForQml() const
{
    QVariantMap accepted;
    for (auto it = m_acceptedVersions.begin(); it != m_acceptedVersions.end(); ++it)
        accepted.insert(it.key(), it.value());
    return accepted;
}

} // namespace mirvane
