/*
 * Exposes the active server's name and whether the signed-in user's member record has mentions
 * enabled. Both are read afresh from the workspace store on each call. The toggle writes the
 * flipped value into the store before the request. It then either puts the previous value back or
 * applies the service's answer, and a saving flag blocks a second toggle meanwhile.
 */
#include "client/settings/server_mention_setting.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/i18n/translate.h"
#include "client/settings/settings_failures.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

ServerMentionSetting::ServerMentionSetting(ServerMentionSettingDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Every property is derived from the store on read, so any of these three store signals may
    // change them, and all of them re-announce through changed.
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, this, &ServerMentionSetting::changed);
    connect(&m_deps.workspace, &WorkspaceStore::serversChanged, this, &ServerMentionSetting::changed);
    connect(&m_deps.workspace, &WorkspaceStore::membersChanged, this, &ServerMentionSetting::changed);
}

QJsonObject ServerMentionSetting::server() const
{
    const QString serverId = m_deps.workspace.activeServerId();
    if (serverId.isEmpty())
        return {};
    for (const QJsonObject &record : m_deps.workspace.servers()) {
        if (recordId(record) == serverId)
            return record;
    }
    return {};
}

QJsonObject ServerMentionSetting::ownMember() const
{
    // An unset currentUserId function counts as no user, which gives an empty member and so makes
    // available false.
    const QString userId = m_deps.currentUserId ? m_deps.currentUserId() : QString();
    if (userId.isEmpty())
        return {};
    for (const QJsonObject &member : m_deps.workspace.members().value(m_deps.workspace.activeServerId())) {
        if (json::text(member, u"userId") == userId)
            return member;
    }
    return {};
}

QString ServerMentionSetting::serverName() const { return json::text(server(), u"name"); }

// A missing field and a missing member both read as enabled.
bool ServerMentionSetting::mentionsEnabled() const { return json::boolean(ownMember(), u"mentionsEnabled", true); }

void ServerMentionSetting::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QCoro::Task<bool> ServerMentionSetting::switchMentions()
{
    if (m_saving || !available())
        co_return false;
    // Server and user are captured before the await, so the revert and the answer go to the same
    // member even if the active server changes meanwhile.
    const QString serverId = m_deps.workspace.activeServerId();
    const QString userId = m_deps.currentUserId();
    const bool previous = mentionsEnabled();
    QPointer<ServerMentionSetting> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    setSaving(true);
    m_deps.workspace.updateMemberMentionsEnabled(serverId, userId, !previous);
    const ApiReply reply = co_await serverApi::updateOwnMentionPreference(m_deps.rest, serverId, !previous);
    // After the await the object may be gone or the session replaced; in either case nothing is
    // touched.
    if (!self || !ticket.isCurrent())
        co_return false;
    setSaving(false);
    if (!reply.ok()) {
        m_deps.workspace.updateMemberMentionsEnabled(serverId, userId, previous);
        if (!settingsfailure::quiet(reply.error))
            m_deps.toasts.error(i18n::translate(QStringLiteral("settings.toast.serverMentionsFailed")));
        co_return false;
    }
    // The service's word holds: apply the answer again.
    const QJsonObject answer = reply.body.toObject();
    const std::optional<bool> enabled = json::optionalBoolean(answer, u"mentionsEnabled");
    // The answer's userId wins, with the local one as fallback; an answer without mentionsEnabled
    // leaves the value set before the request.
    const QString answeredUser = json::text(answer, u"userId", userId);
    if (enabled)
        m_deps.workspace.updateMemberMentionsEnabled(serverId, answeredUser, *enabled);
    co_return true;
}

} // namespace mirvane
