#pragma once
#include "client/state/record_list_model.h"

#include <QDateTime>
#include <QObject>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class RestTransport;
class ToastStore;
class WorkspaceStore;

struct ServerModerationDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    ToastStore &toasts;
    std::function<QCoro::Task<void>(QString serverId)> reloadServer;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

namespace moderationRules {
// The members whose timeout ends after now, the earliest end first.
QList<QJsonObject> activeTimeouts(const QList<QJsonObject> &members, const QDateTime &now);
// The translation key of a moderation log action, or empty for an unknown one (shown as it is).
QString actionKey(const QString &actionType);
} // namespace moderationRules

// The logs and bans tabs of the server settings: active timeouts (from the server's
// members), the moderation log, and the bans with lifting. Views reach it as "ServerModeration".
class ServerModeration : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListModel *timeouts READ timeouts CONSTANT)
    Q_PROPERTY(mirvane::RecordListModel *logs READ logs CONSTANT)
    Q_PROPERTY(mirvane::RecordListModel *bans READ bans CONSTANT)
    Q_PROPERTY(bool logsLoading READ logsLoading NOTIFY stateChanged)
    Q_PROPERTY(bool bansLoading READ bansLoading NOTIFY stateChanged)
    Q_PROPERTY(int activeBanCount READ activeBanCount NOTIFY stateChanged)
    // The user whose timeout or ban is being lifted, or empty.
    Q_PROPERTY(QString clearingUserId READ clearingUserId NOTIFY stateChanged)
    Q_PROPERTY(QString liftingUserId READ liftingUserId NOTIFY stateChanged)
public:
    explicit ServerModeration(ServerModerationDependencies dependencies, QObject *parent = nullptr);

    RecordListModel *timeouts() { return &m_timeouts; }
    RecordListModel *logs() { return &m_logs; }
    RecordListModel *bans() { return &m_bans; }
    bool logsLoading() const { return m_logsLoading; }
    bool bansLoading() const { return m_bansLoading; }
    int activeBanCount() const;
    QString clearingUserId() const { return m_clearingUserId; }
    QString liftingUserId() const { return m_liftingUserId; }

    Q_INVOKABLE void openLogs();
    Q_INVOKABLE void openBans();
    Q_INVOKABLE void clearTimeout(const QString &userId, const QString &name);
    Q_INVOKABLE void liftBan(const QString &userId, const QString &name);
    Q_INVOKABLE QString actionText(const QString &actionType) const;

signals:
    void stateChanged();

private:
    void refreshTimeouts();
    QCoro::Task<void> loadLogs(QString serverId);
    QCoro::Task<void> loadBans(QString serverId);
    QCoro::Task<void> clear(QString serverId, QString userId, QString name);
    QCoro::Task<void> lift(QString serverId, QString userId, QString name);

    ServerModerationDependencies m_deps;
    RecordListModel m_timeouts;
    RecordListModel m_logs;
    RecordListModel m_bans;
    bool m_logsLoading = false;
    bool m_bansLoading = false;
    QString m_clearingUserId;
    QString m_liftingUserId;
};

} // namespace mirvane
