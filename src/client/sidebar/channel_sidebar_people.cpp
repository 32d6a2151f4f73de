// The voice occupant menu's actions: invites to other servers, blocks, local mute and
// volume, and watching a screen share.
#include "client/sidebar/channel_sidebar.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"
#include "client/i18n/translate.h"
#include "client/state/friends_store.h"
#include "client/state/permission_rules.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>

namespace mirvane {

// A blocked entry can hold the id as userId or as its record id, and a match on either one counts.
bool ChannelSidebar::isBlocked(const QString &userId) const
{
    const auto &blocked = m_deps.friends.blockedUsers();
    return std::any_of(blocked.cbegin(), blocked.cend(), [&](const QJsonObject &user) {
        return json::text(user, u"userId") == userId || recordId(user) == userId;
    });
}

// Offers only the servers where the own user has CreateInvites, whose member list is loaded, and
// which the user has not joined; a server whose members are not in the store is left out, because
// presence can't be checked there.
QVariantList ChannelSidebar::inviteTargets(const QString &userId) const
{
    const QString self = selfUserId();
    RecordList servers;
    for (const QJsonObject &server : m_deps.workspace.servers()) {
        const QString id = recordId(server);
        if (!hasServerPermission(server, QStringLiteral("CreateInvites"), self) || !m_deps.workspace.members().contains(id))
            continue;
        const RecordList members = m_deps.workspace.members().value(id);
        const bool present = std::any_of(members.cbegin(), members.cend(), [&](const QJsonObject &member) {
            return json::text(member, u"userId") == userId;
        });
        if (!present)
            servers << server;
    }
    // A stable sort keeps store order for servers whose names compare equal under the locale's
    // collation.
    std::stable_sort(servers.begin(), servers.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return i18n::compareText(json::text(a, u"name"), json::text(b, u"name")) < 0;
    });
    QVariantList targets;
    // memberCount is the size of the loaded member list for that server.
    for (const QJsonObject &server : servers)
        targets << QVariantMap{{QStringLiteral("id"), recordId(server)},
                               {QStringLiteral("name"), json::text(server, u"name")},
                               {QStringLiteral("memberCount"), m_deps.workspace.members().value(recordId(server)).size()}};
    return targets;
}

void ChannelSidebar::inviteMember(const QString &targetServerId, const QString &userId)
{
    // The ids are captured by value because the request runs later, inside the runPeopleAction
    // coroutine.
    runPeopleAction(QStringLiteral("invite"), [this, targetServerId, userId] {
        return m_deps.inviteToServer(targetServerId, userId);
    });
}

void ChannelSidebar::setMemberBlocked(const QString &userId, bool blocked)
{
    runPeopleAction(QStringLiteral("block"), [this, userId, blocked] { return m_deps.setBlocked(userId, blocked); });
}

// Only one people action runs at a time: while busy, or when given an empty request, it reports
// failure at once through actionFinished without calling the request.
QCoro::Task<void> ChannelSidebar::runPeopleAction(QString action, std::function<QCoro::Task<bool>()> request)
{
    if (m_busy || !request) {
        emit actionFinished(action, false);
        co_return;
    }
    QPointer<ChannelSidebar> self(this);
    setBusy(true);
    const bool ok = co_await request();
    // If the sidebar was destroyed during the await, busy is not reset and no signal is emitted.
    if (!self)
        co_return;
    setBusy(false);
    emit actionFinished(action, ok);
}

bool ChannelSidebar::isLocallyMuted(const QString &userId) const
{
    return m_deps.settings.isMemberLocallyMuted(serverId(), userId);
}

void ChannelSidebar::setLocallyMuted(const QString &userId, bool muted)
{
    // Without a server, or for the own user, nothing is stored; the setting is kept per server and
    // user, so a mute in one server does not carry over to another.
    if (serverId().isEmpty() || userId == selfUserId())
        return;
    m_deps.settings.setMemberLocallyMuted(serverId(), userId, muted);
    // The toast names the member through memberLabel of their member record.
    const QVariantMap name{{QStringLiteral("name"), memberLabel(memberOf(userId))}};
    m_deps.toasts.info(i18n::translate(muted ? QStringLiteral("channelSidebar.voice.localMuted")
                                             : QStringLiteral("channelSidebar.voice.localUnmuted"),
                                       name));
}

double ChannelSidebar::memberVolume(const QString &userId) const
{
    return m_deps.settings.memberVolume(serverId(), userId);
}

void ChannelSidebar::setMemberVolume(const QString &userId, double volume)
{
    // Same guard as local mute: no volume is kept for the own user or without a server.
    if (!serverId().isEmpty() && userId != selfUserId())
        m_deps.settings.setMemberVolume(serverId(), userId, volume);
}

void ChannelSidebar::toggleWatching(const QString &userId)
{
    // Toggles the watch: choosing the user who is already watched clears the active share to an
    // empty id, and any other user replaces the current one.
    m_deps.voice.setActiveScreenShareUserId(m_deps.voice.activeScreenShareUserId() == userId ? QString() : userId);
}

} // namespace mirvane
