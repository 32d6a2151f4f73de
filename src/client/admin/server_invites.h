#pragma once
#include "client/state/record_list_model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class RestTransport;
class ToastStore;
class WorkspaceStore;

struct ServerInvitesDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    AuthStore &auth;
    ToastStore &toasts;
    // Puts text on the clipboard.
    std::function<void(QString text)> copyText;
    // The website base of invite links.
    std::function<QString()> websiteBase;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

// Invites of the open server: the invite dialog (a fresh invite on every opening, 24 hours
// or permanent) and the invites tab (create, history with revoke, the latest card), with
// the links, lifetime texts and copy marks they show. Views reach it as "ServerInvites".
class ServerInvites : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString serverName READ serverName NOTIFY rightsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY rightsChanged)
    // The dialog.
    Q_PROPERTY(bool permanent READ permanent WRITE setPermanent NOTIFY dialogChanged)
    Q_PROPERTY(bool preparing READ preparing NOTIFY dialogChanged)
    Q_PROPERTY(QVariantMap dialogInvite READ dialogInviteForQml NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogError READ dialogError NOTIFY dialogChanged)
    // The tab.
    Q_PROPERTY(mirvane::RecordListModel *history READ history CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY tabChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY tabChanged)
    Q_PROPERTY(QString deletingId READ deletingId NOTIFY tabChanged)
    Q_PROPERTY(QVariantMap latest READ latestForQml NOTIFY tabChanged)
    // The copy button that reads "Copied" now, or empty.
    Q_PROPERTY(QString copiedKey READ copiedKey NOTIFY copiedKeyChanged)
public:
    explicit ServerInvites(ServerInvitesDependencies dependencies, QObject *parent = nullptr);

    QString serverName() const;
    bool canCreate() const;
    bool canManage() const;
    bool permanent() const { return m_permanent; }
    void setPermanent(bool permanent);
    bool preparing() const { return m_preparing; }
    QJsonObject dialogInvite() const { return m_dialogInvite; }
    QVariantMap dialogInviteForQml() const { return m_dialogInvite.toVariantMap(); }
    QString dialogError() const { return m_dialogError; }
    RecordListModel *history() { return &m_history; }
    bool loading() const { return m_loading; }
    bool creating() const { return m_creating; }
    QString deletingId() const { return m_deletingId; }
    QJsonObject latest() const;
    QVariantMap latestForQml() const { return latest().toVariantMap(); }
    QString copiedKey() const { return m_copiedKey; }

    // The dialog: a new invite whenever it opens.
    Q_INVOKABLE void openDialog();
    // The tab: history on opening (with the right to manage), create, delete.
    Q_INVOKABLE void openTab();
    Q_INVOKABLE void createInvite(bool unlimited);
    Q_INVOKABLE void deleteInvite(const QString &inviteId);

    Q_INVOKABLE QString link(const QString &code) const;
    Q_INVOKABLE QString lifetimeText(const QString &expiresAt) const;
    // Copies text; the button named key reads "Copied" for 2 s (a later copy takes over).
    Q_INVOKABLE void copy(const QString &text, const QString &key);

signals:
    void rightsChanged();
    void dialogChanged();
    void tabChanged();
    void copiedKeyChanged();

private:
    QJsonObject server() const;
    QString selfUserId() const;
    QCoro::Task<void> prepare(QString serverId, bool unlimited, quint64 round);
    QCoro::Task<void> create(QString serverId, bool unlimited);
    QCoro::Task<void> loadHistory(QString serverId);
    QCoro::Task<void> remove(QString serverId, QString inviteId);

    ServerInvitesDependencies m_deps;
    bool m_permanent = false;
    bool m_preparing = false;
    quint64 m_round = 0; // the dialog's latest preparation; older answers are dropped
    QJsonObject m_dialogInvite;
    QString m_dialogError;
    RecordListModel m_history;
    bool m_loading = false;
    bool m_creating = false;
    QString m_deletingId;
    QJsonObject m_created; // the invite created in the tab, for the latest card
    QString m_copiedKey;
    QTimer m_copiedTimer;
};

} // namespace mirvane
