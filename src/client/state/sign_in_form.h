#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class RestTransport;

// The sign-in and registration form as a view drives it: field texts and their rules,
// the two modes, the legal agreements to accept at registration, and submitting.
class SignInForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    // Field name -> key of the text saying which rule it breaks, for the fields of the
    // current mode that break one; the view shows them and submitting needs none.
    Q_PROPERTY(QVariantMap fieldProblems READ fieldProblems NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool legalLoading READ legalLoading NOTIFY legalChanged)
    Q_PROPERTY(QString legalError READ legalError NOTIFY legalChanged)
    // The documents required for registration, as received.
    Q_PROPERTY(QVariantList legalDocuments READ legalDocumentsForQml NOTIFY legalChanged)
    // The document shown in the reading dialog, or null.
    Q_PROPERTY(QVariant openDocument READ openDocumentForQml NOTIFY openDocumentChanged)
    Q_PROPERTY(QVariantMap acceptedVersions READ acceptedVersionsForQml NOTIFY acceptedChanged)

public:
    static constexpr int usernameMin = 3;
    static constexpr int usernameMax = 32;
    static constexpr int displayNameMax = 64;
    static constexpr int passwordMin = 8;

    SignInForm(RestTransport &rest, AuthStore &auth, QObject *parent = nullptr);

    static bool isValidUsername(const QString &username);
    // Judges the address as sent: without surrounding spaces.
    static bool isValidEmail(const QString &email);

    QString mode() const { return m_register ? QStringLiteral("register") : QStringLiteral("login"); }
    bool isRegistration() const { return m_register; }
    QString identifier() const { return m_identifier; }
    QString username() const { return m_username; }
    QString displayName() const { return m_displayName; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QVariantMap fieldProblems() const;
    // Every field of the current mode follows its rule.
    bool canSubmit() const { return fieldProblems().isEmpty(); }
    bool busy() const { return m_busy; }
    // In the language in effect; both follow a change of language.
    QString error() const { return m_error ? m_error() : QString(); }
    bool legalLoading() const { return m_legalLoading; }
    QString legalError() const { return m_legalError ? m_legalError() : QString(); }
    const QList<QJsonObject> &requiredDocuments() const { return m_documents; }

    // "login" or "register"; anything else is ignored.
    void setMode(const QString &mode);
    Q_INVOKABLE void switchMode() { setMode(m_register ? QStringLiteral("login") : QStringLiteral("register")); }
    void setIdentifier(const QString &value);
    // Turned to lower case as typed.
    void setUsername(const QString &value);
    void setDisplayName(const QString &value);
    void setEmail(const QString &value);
    void setPassword(const QString &value);

    // Ticking records the document's current version; unticking forgets it.
    Q_INVOKABLE void setAccepted(const QString &slug, bool accepted);
    // Accepted only at the document's current version.
    Q_INVOKABLE bool isAccepted(const QString &slug) const;
    Q_INVOKABLE void showDocument(const QString &slug);
    Q_INVOKABLE void closeDocument();

    QCoro::Task<void> loadLegalDocuments();
    QCoro::Task<void> submit();
    Q_INVOKABLE void requestSubmit() { submit(); }

signals:
    void modeChanged();
    void fieldsChanged();
    void busyChanged();
    void errorChanged();
    void legalChanged();
    void openDocumentChanged();
    void acceptedChanged();

private:
    // Gives the text of a message in the language in effect when asked.
    using Message = std::function<QString()>;

    QCoro::Task<std::optional<Message>> send();
    std::optional<QString> legalProblem() const;
    void setText(QString &field, const QString &value);
    void setError(Message error);
    void setLegalError(Message error);
    void setBusy(bool busy);
    QVariantList legalDocumentsForQml() const;
    QVariant openDocumentForQml() const;
    QVariantMap acceptedVersionsForQml() const;

    RestTransport &m_rest;
    AuthStore &m_auth;
    bool m_register = false;
    QString m_identifier;
    QString m_username;
    QString m_displayName;
    QString m_email;
    QString m_password;
    bool m_busy = false;
    Message m_error;
    bool m_legalLoading = false;
    Message m_legalError;
    QList<QJsonObject> m_documents;
    QHash<QString, QString> m_acceptedVersions; // slug -> version ticked
    std::optional<QJsonObject> m_openDocument;
};

} // namespace mirvane
