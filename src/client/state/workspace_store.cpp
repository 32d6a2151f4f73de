/*
 * Holds the client's per-server workspace data in one QObject: each mutator replaces a list or a
 * map entry and then emits the signal for that whole list or map, so views re-read the full value.
 * The server list is mirrored into m_serverModel through a connection made in the constructor, so
 * any serversChanged also refreshes the model. Member patches go through patchInMap and reach both
 * the member list and the paged member directory. The active server and channel setters emit only
 * on a real change, and removeServer and reset clear them when their server goes away.
 */
#include "client/state/workspace_store.h"

#include "client/api/json_read.h"
#include "client/state/record_patch.h"

#include <QJsonArray>

namespace mirvane {
namespace {

// Patches the user in one server's list, or in every server's when `serverId` is empty.
bool patchInMap(RecordListMap &map, const QString &serverId, const QString &userId, const QJsonObject &patch)
{
    // Becomes true as soon as one server's list had an entry patched, so the caller emits once for
    // the whole map.
    bool changed = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // An empty `serverId` means every server; status and profile updates use this because they
        // are not tied to one server.
        if (!serverId.isEmpty() && it.key() != serverId)
            continue;
        // The copy is patched and written back only when patchEntries returns true, so a list with
        // no matching user is left untouched.
        RecordList list = it.value();
        if (patchEntries(list, u"userId", userId, patch)) {
            it.value() = std::move(list);
            changed = true;
        }
    }
    return changed;
}

} // namespace

// Scans in list order, so [voice a, text b, text c] gives b; an empty list or one without text
// channels gives an empty id.
QString firstTextChannelId(const RecordList &channels)
{
    for (const QJsonObject &channel : channels) {
        if (json::text(channel, u"type") == u"text")
            return recordId(channel);
    }
    return {};
}

WorkspaceStore::WorkspaceStore(QObject *parent) : QObject(parent)
{
    // Because this listens to the store's own signal, every path that emits serversChanged, reset
    // included, pushes the full list into the model.
    connect(this, &WorkspaceStore::serversChanged, this, [this] { m_serverModel.setRecords(m_servers); });
}

void WorkspaceStore::setServers(const RecordList &servers)
{
    m_servers = servers;
    emit serversChanged();
}

void WorkspaceStore::addServer(const QJsonObject &server)
{
    m_servers.append(server);
    emit serversChanged();
}

// Only the first server with the same non-empty id is replaced; a record with an empty id, or an
// id not in the list, changes nothing and emits no signal.
void WorkspaceStore::updateServer(const QJsonObject &server)
{
    const QString id = recordId(server);
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        if (!id.isEmpty() && recordId(m_servers.at(i)) == id) {
            m_servers[i] = server;
            emit serversChanged();
            return;
        }
    }
}

void WorkspaceStore::removeServer(const QString &serverId)
{
    // removeIf drops every server with that id; the signal fires only when at least one went.
    const qsizetype removed = m_servers.removeIf([&](const QJsonObject &s) { return recordId(s) == serverId; });
    if (removed)
        emit serversChanged();
    // Drops the server's entry from one map and emits that map's signal only when an entry was
    // there.
    const auto dropFrom = [&](auto &map, void (WorkspaceStore::*changed)()) {
        if (map.remove(serverId))
            emit(this->*changed)();
    };
    dropFrom(m_categories, &WorkspaceStore::categoriesChanged);
    dropFrom(m_channels, &WorkspaceStore::channelsChanged);
    dropFrom(m_members, &WorkspaceStore::membersChanged);
    dropFrom(m_memberDirectory, &WorkspaceStore::memberDirectoryChanged);
    dropFrom(m_memberDirectoryState, &WorkspaceStore::memberDirectoryStateChanged);
    dropFrom(m_roles, &WorkspaceStore::rolesChanged);
    dropFrom(m_commands, &WorkspaceStore::commandsChanged);
    // The active ids are cleared only when the removed server was the active one; an empty
    // `serverId` never clears them.
    if (!serverId.isEmpty() && m_activeServerId == serverId) {
        setActiveServerId(QString());
        setActiveChannel(QString());
        setActiveTextChannel(QString());
    }
}

void WorkspaceStore::setActiveServerId(const QString &serverId)
{
    if (m_activeServerId == serverId)
        return;
    m_activeServerId = serverId;
    emit activeServerIdChanged();
}

// Both active channels become the server's first text channel; when its channels are not loaded
// yet, both become empty. Each setter emits only if its value changed.
void WorkspaceStore::setActiveServer(const QString &serverId)
{
    setActiveServerId(serverId);
    const QString first = firstTextChannelId(m_channels.value(serverId));
    setActiveChannel(first);
    setActiveTextChannel(first);
}

void WorkspaceStore::setCategories(const QString &serverId, const RecordList &categories)
{
    // The list is replaced and the signal always fires, even when the new list equals the old one.
    m_categories.insert(serverId, categories);
    emit categoriesChanged();
}

void WorkspaceStore::setChannels(const QString &serverId, const RecordList &channels)
{
    m_channels.insert(serverId, channels);
    emit channelsChanged();
}

void WorkspaceStore::setMembers(const QString &serverId, const RecordList &members)
{
    m_members.insert(serverId, members);
    emit membersChanged();
}

void WorkspaceStore::setRoles(const QString &serverId, const RecordList &roles)
{
    m_roles.insert(serverId, roles);
    emit rolesChanged();
}

void WorkspaceStore::setCommands(const QString &serverId, const RecordList &commands)
{
    m_commands.insert(serverId, commands);
    emit commandsChanged();
}

void WorkspaceStore::addCategory(const QJsonObject &category)
{
    // The key is the record's own serverId field; the server's list is created when missing, and
    // the category is appended with no duplicate check.
    m_categories[recordId(category, u"serverId")].append(category);
    emit categoriesChanged();
}

void WorkspaceStore::addChannel(const QJsonObject &channel)
{
    m_channels[recordId(channel, u"serverId")].append(channel);
    emit channelsChanged();
}

void WorkspaceStore::setDirectoryState(const QString &serverId, MemberDirectoryState state)
{
    // A server with no entry always gets one stored and signalled, even when the new state equals
    // the default {no cursor, not loading}.
    const auto it = m_memberDirectoryState.constFind(serverId);
    if (it != m_memberDirectoryState.constEnd() && *it == state)
        return;
    m_memberDirectoryState.insert(serverId, std::move(state));
    emit memberDirectoryStateChanged();
}

void WorkspaceStore::setMemberDirectoryPage(const QString &serverId, const QJsonObject &page)
{
    // A first page replaces the whole directory, and the state takes the page's cursor with
    // loading reset to false.
    m_memberDirectory.insert(serverId, json::objects(page, u"members"));
    emit memberDirectoryChanged();
    setDirectoryState(serverId, {json::optionalText(page, u"nextCursor"), false});
}

void WorkspaceStore::appendMemberDirectoryPage(const QString &serverId, const QJsonObject &page)
{
    // Merges by userId: a directory [u1, u2] and a page [u2', u3] give [u1, u2', u3]. An empty
    // page leaves the directory alone and only updates the state.
    const RecordList incoming = json::objects(page, u"members");
    if (!incoming.isEmpty()) {
        RecordList directory = m_memberDirectory.value(serverId);
        QHash<QString, qsizetype> rowByUser;
        for (qsizetype i = 0; i < directory.size(); ++i)
            rowByUser.insert(recordId(directory.at(i), u"userId"), i);
        for (const QJsonObject &member : incoming) {
            const QString userId = recordId(member, u"userId");
            const auto row = rowByUser.constFind(userId);
            if (row != rowByUser.constEnd()) {
                directory[*row] = member;
            } else {
                // The new row is indexed too, so a user listed twice in one page replaces its
                // appended row instead of being appended again.
                rowByUser.insert(userId, directory.size());
                directory.append(member);
            }
        }
        m_memberDirectory.insert(serverId, std::move(directory));
        emit memberDirectoryChanged();
    }
    // Runs even for an empty page, so the cursor always follows the last page and loading ends.
    setDirectoryState(serverId, {json::optionalText(page, u"nextCursor"), false});
}

void WorkspaceStore::setMemberDirectoryLoading(const QString &serverId, bool loading)
{
    // Keeps the stored cursor and changes only the loading flag.
    setDirectoryState(serverId, {memberDirectoryStateOf(serverId).nextCursor, loading});
}

void WorkspaceStore::patchMember(const QString &serverId, const QString &userId, const QJsonObject &patch)
{
    // Each map emits its own signal only when it had the user, so a user who is only in the
    // directory fires just memberDirectoryChanged.
    if (patchInMap(m_members, serverId, userId, patch))
        emit membersChanged();
    if (patchInMap(m_memberDirectory, serverId, userId, patch))
        emit memberDirectoryChanged();
}

void WorkspaceStore::updateMemberRoles(const QString &serverId, const QString &userId, const QStringList &roleIds)
{
    // An empty server id is ignored here rather than passed on, because patchInMap would read it
    // as every server.
    if (!serverId.isEmpty())
        patchMember(serverId, userId, {{QStringLiteral("roleIds"), QJsonArray::fromStringList(roleIds)}});
}

void WorkspaceStore::updateMemberMute(const QString &serverId, const QString &userId, bool isMuted)
{
    if (!serverId.isEmpty())
        patchMember(serverId, userId, {{QStringLiteral("isMuted"), isMuted}});
}

void WorkspaceStore::updateMemberTextMute(const QString &serverId, const QString &userId, bool isTextMuted)
{
    if (!serverId.isEmpty())
        patchMember(serverId, userId, {{QStringLiteral("isTextMuted"), isTextMuted}});
}

void WorkspaceStore::updateMemberTimeout(const QString &serverId, const QString &userId,
                                         const QString &timedOutUntil)
{
    // An empty time becomes JSON null so the patch clears timedOutUntil instead of storing an
    // empty string.
    const QJsonValue until = timedOutUntil.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(timedOutUntil);
    if (!serverId.isEmpty())
        patchMember(serverId, userId, {{QStringLiteral("timedOutUntil"), until}});
}

void WorkspaceStore::updateMemberMentionsEnabled(const QString &serverId, const QString &userId, bool enabled)
{
    if (!serverId.isEmpty())
        patchMember(serverId, userId, {{QStringLiteral("mentionsEnabled"), enabled}});
}

void WorkspaceStore::updateMemberStatus(const QString &userId, const QString &status)
{
    // Status is per user, so it is patched into the user's entry in every server.
    patchMember(QString(), userId, {{QStringLiteral("status"), status}});
}

void WorkspaceStore::updateMemberProfile(const QString &userId, const QJsonObject &partial)
{
    QJsonObject patch;
    // Only these three keys are copied from `partial`; any other key is dropped, and nothing is
    // patched when none of them is present.
    for (const QString member : {QStringLiteral("displayName"), QStringLiteral("avatarUrl"), QStringLiteral("username")}) {
        if (partial.contains(member))
            patch.insert(member, partial.value(member));
    }
    if (!patch.isEmpty())
        patchMember(QString(), userId, patch);
}

void WorkspaceStore::setActiveChannel(const QString &channelId)
{
    if (m_activeChannelId == channelId)
        return;
    m_activeChannelId = channelId;
    emit activeChannelIdChanged();
}

void WorkspaceStore::setActiveTextChannel(const QString &channelId)
{
    if (m_activeTextChannelId == channelId)
        return;
    m_activeTextChannelId = channelId;
    emit activeTextChannelIdChanged();
}

void WorkspaceStore::reset()
{
    // Every map signal fires even when the map was already empty, while the active ids go through
    // their setters and signal only if they were set.
    m_servers.clear();
    emit serversChanged();
    setActiveServerId(QString());
    m_categories.clear();
    emit categoriesChanged();
    m_channels.clear();
    emit channelsChanged();
    m_members.clear();
    emit membersChanged();
    m_memberDirectory.clear();
    emit memberDirectoryChanged();
    m_memberDirectoryState.clear();
    emit memberDirectoryStateChanged();
    m_roles.clear();
    emit rolesChanged();
    m_commands.clear();
    emit commandsChanged();
    setActiveChannel(QString());
    setActiveTextChannel(QString());
}

} // namespace mirvane
