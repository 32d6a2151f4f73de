#pragma once
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

namespace mirvane {

struct ApiReply;
class AuthStore;
class RestTransport;
class WorkspaceStore;

struct ServerMembershipDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    AuthStore &auth;
};

// Becoming a member of servers and the rail's menu on each: the create or join dialog
// (create with a name; join by a code or an invite link, whose query is ignored) with its
// busy flag and inline error, and which rail menu items a server offers. Views reach it
// as "ServerMembership".
class ServerMembership : public QObject {
    Q_OBJECT
    // The running request: "" (none), "create" or "join".
    Q_PROPERTY(QString busy READ busy NOTIFY busyChanged)
    // The dialog's error line, or empty.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    static constexpr int nameLimit = 100;

    explicit ServerMembership(ServerMembershipDependencies dependencies, QObject *parent = nullptr);

    QString busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    // Both add the server they answer with to the workspace store and emit done().
    Q_INVOKABLE void create(const QString &name) { createServer(name); }
    Q_INVOKABLE void join(const QString &codeOrLink) { joinServer(codeOrLink); }
    Q_INVOKABLE void clearError();

    // The rail menu of a server: {name, settings, owner}; settings for the owner or with
    // ManageServerSettings or ManageRoles; the owner deletes, anyone else leaves.
    Q_INVOKABLE QVariantMap railMenu(const QString &serverId) const;
    // At the pointer, kept 212 px from the right and 96 px from the bottom edge.
    Q_INVOKABLE QPointF railMenuPosition(QPointF pointer, QSizeF window) const;

    QCoro::Task<bool> createServer(QString name);
    QCoro::Task<bool> joinServer(QString codeOrLink);

signals:
    void busyChanged();
    void errorTextChanged();
    // A server was created or joined: the dialog closes.
    void done(const QString &serverId);

private:
    void setBusy(const QString &busy);
    void setErrorText(const QString &text);
    // The request's start (false while another runs) and its end: a server answered goes
    // into the list, a failure into the error line.
    bool begin(const QString &kind);
    bool finish(const ApiReply &reply, const QString &fallbackKey);

    ServerMembershipDependencies m_deps;
    QString m_busy;
    QString m_errorText;
};

} // namespace mirvane
