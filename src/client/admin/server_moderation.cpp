/*
 * Keeps three lists for the moderation tabs of the active server: timeouts computed from the
 * workspace members, and audit logs and bans loaded from the API. moderationRules holds the pure
 * helpers, which filter and sort timeouts and map action types to translation keys. Timeouts are
 * recomputed whenever members or the active server change; logs and bans load when their tab
 * opens, and answers for a server no longer active are not applied. Clearing a timeout or lifting
 * a ban locks one user at a time, toasts the result and then reloads the server.
 */
#include "client/admin/server_moderation.h"

#include "client/admin/admin_scope.h"
#include "client/api/json_read.h"
#include "client/api/rest_transport.h"
#include "client/api/server_api.h"
#include "client/i18n/translate.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <algorithm>

namespace mirvane {

namespace moderationRules {

// Dates are parsed as ISO with milliseconds; missing or invalid ones are skipped and only ends
// after now are kept. Example: at 12:00, ends of 13:00, 11:00 and 12:30 give 12:30 then 13:00;
// stable_sort keeps member order for equal ends.
QList<QJsonObject> activeTimeouts(const QList<QJsonObject> &members, const QDateTime &now)
{
    QList<std::pair<QDateTime, QJsonObject>> ending;
    for (const QJsonObject &member : members) {
        const QDateTime until = QDateTime::fromString(json::text(member, u"timedOutUntil"), Qt::ISODateWithMs);
        if (until.isValid() && until > now)
            ending.append({until, member});
    }
    std::stable_sort(ending.begin(), ending.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QJsonObject> result;
    for (const auto &entry : ending)
        result << entry.second;
    return result;
}

QString actionKey(const QString &actionType)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("timeout"), QStringLiteral("serverSettings.moderation.action.timeout")},
        {QStringLiteral("timeout_cleared"), QStringLiteral("serverSettings.moderation.action.timeoutCleared")},
        {QStringLiteral("ban"), QStringLiteral("serverSettings.moderation.action.ban")},
        {QStringLiteral("ban_lifted"), QStringLiteral("serverSettings.moderation.action.banLifted")},
        {QStringLiteral("kick"), QStringLiteral("serverSettings.moderation.action.kick")},
        {QStringLiteral("mute"), QStringLiteral("serverSettings.moderation.action.mute")},
    };
    // An unknown type gives an empty key, and actionText then shows the raw type.
    return keys.value(actionType);
}

} // namespace moderationRules

ServerModeration::ServerModeration(ServerModerationDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_timeouts(nullptr, QStringLiteral("userId")), m_logs(nullptr),
      m_bans(nullptr)
{
    for (auto signal : {&WorkspaceStore::membersChanged, &WorkspaceStore::activeServerIdChanged})
        connect(&m_deps.workspace, signal, this, &ServerModeration::refreshTimeouts);
    // Filled once at construction, before any workspace signal arrives.
    refreshTimeouts();
}

void ServerModeration::refreshTimeouts()
{
    const QString serverId = m_deps.workspace.activeServerId();
    m_timeouts.setRecords(moderationRules::activeTimeouts(m_deps.workspace.members().value(serverId), m_deps.now()));
}

int ServerModeration::activeBanCount() const
{
    const auto &bans = m_bans.records();
    // Lifted bans stay in the list marked inactive, so they drop out of this count without a
    // reload.
    return int(std::count_if(bans.cbegin(), bans.cend(), [](const QJsonObject &ban) {
        return json::boolean(ban, u"isActive");
    }));
}

QString ServerModeration::actionText(const QString &actionType) const
{
    const QString key = moderationRules::actionKey(actionType);
    return key.isEmpty() ? actionType : i18n::translate(key);
}

void ServerModeration::openLogs()
{
    // Timeouts are compared with the clock only on refresh, so opening the tab drops ones that
    // have since ended.
    refreshTimeouts();
    m_logs.setRecords({});
    loadLogs(m_deps.workspace.activeServerId());
}

void ServerModeration::openBans()
{
    m_bans.setRecords({});
    loadBans(m_deps.workspace.activeServerId());
}

QCoro::Task<void> ServerModeration::loadLogs(QString serverId)
{
    QPointer<ServerModeration> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_logsLoading = true;
    emit stateChanged();
    const ApiReply reply = co_await serverApi::getModerationLogs(m_deps.rest, serverId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_logsLoading = false;
    // The list is applied only if its server is still active; loading turns off either way.
    if (serverId == m_deps.workspace.activeServerId()) {
        if (reply.ok())
            m_logs.setRecords(json::objects(reply.body));
        else
            adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.auditLogLoadFailed"));
    }
    emit stateChanged();
}

QCoro::Task<void> ServerModeration::loadBans(QString serverId)
{
    QPointer<ServerModeration> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_bansLoading = true;
    emit stateChanged();
    const ApiReply reply = co_await serverApi::getBans(m_deps.rest, serverId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_bansLoading = false;
    if (serverId == m_deps.workspace.activeServerId()) {
        if (reply.ok())
            m_bans.setRecords(json::objects(reply.body));
        else
            adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.bansLoadFailed"));
    }
    emit stateChanged();
}

void ServerModeration::clearTimeout(const QString &userId, const QString &name)
{
    // One clear at a time; an empty user id is ignored.
    if (!m_clearingUserId.isEmpty() || userId.isEmpty())
        return;
    clear(m_deps.workspace.activeServerId(), userId, name);
}

QCoro::Task<void> ServerModeration::clear(QString serverId, QString userId, QString name)
{
    QPointer<ServerModeration> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_clearingUserId = userId;
    emit stateChanged();
    const ApiOutcome outcome = co_await serverApi::clearMemberTimeout(m_deps.rest, serverId, userId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_clearingUserId.clear();
    // The flag clears before any toast, on both success and failure.
    emit stateChanged();
    if (!outcome.ok()) {
        adminScope::toastFailure(m_deps.toasts, outcome.error, QStringLiteral("moderation.timeoutLiftFailed"));
        co_return;
    }
    const QVariantMap params{{QStringLiteral("name"), name}};
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.moderation.clearTimeoutSuccess"), params));
    co_await m_deps.reloadServer(serverId);
    // The reload awaited, so the object, session and active server are checked again before logs
    // for that server load once more.
    if (!self || !ticket.isCurrent() || serverId != m_deps.workspace.activeServerId())
        co_return;
    co_await loadLogs(serverId);
}

void ServerModeration::liftBan(const QString &userId, const QString &name)
{
    if (!m_liftingUserId.isEmpty() || userId.isEmpty())
        return;
    lift(m_deps.workspace.activeServerId(), userId, name);
}

QCoro::Task<void> ServerModeration::lift(QString serverId, QString userId, QString name)
{
    QPointer<ServerModeration> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_liftingUserId = userId;
    emit stateChanged();
    const ApiOutcome outcome = co_await serverApi::clearMemberBan(m_deps.rest, serverId, userId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_liftingUserId.clear();
    if (!outcome.ok()) {
        emit stateChanged();
        adminScope::toastFailure(m_deps.toasts, outcome.error, QStringLiteral("serverSettings.banLiftFailed"));
        co_return;
    }
    // The ban list is updated locally: every active ban of the user becomes inactive with liftedAt
    // set to now in UTC ISO form with milliseconds.
    QList<QJsonObject> bans = m_bans.records();
    const QString now = m_deps.now().toUTC().toString(Qt::ISODateWithMs);
    for (QJsonObject &ban : bans)
        if (json::text(ban, u"userId") == userId && json::boolean(ban, u"isActive")) {
            ban[QStringLiteral("isActive")] = false;
            ban[QStringLiteral("liftedAt")] = now;
        }
    m_bans.setRecords(bans);
    emit stateChanged();
    const QVariantMap params{{QStringLiteral("name"), name}};
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.bans.liftSuccess"), params));
    // Only the server reloads here; bans and logs are not fetched again.
    co_await m_deps.reloadServer(serverId);
}

} // namespace mirvane
