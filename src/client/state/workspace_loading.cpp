#include "client/state/workspace_loading.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/api/voice_records.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QSet>
#include <algorithm>

namespace mirvane {
namespace {

QStringList channelIdsOfType(const RecordList &channels, QStringView type)
{
    QStringList ids;
    for (const QJsonObject &channel : channels) {
        if (json::text(channel, u"type") == type)
            ids.append(json::text(channel, u"id"));
    }
    return ids;
}

// Voice channel id -> its participants as the voice store keeps them; the first
// entry for a channel counts.
RecordListMap voiceParticipantsByChannel(const QJsonValue &voiceState)
{
    RecordListMap byChannel;
    for (const QJsonObject &state : json::objects(voiceState)) {
        const QString channelId = json::text(state, u"channelId");
        if (channelId.isEmpty() || byChannel.contains(channelId))
            continue;
        RecordList participants;
        for (const QJsonObject &entry : json::objects(state, u"participants"))
            participants.append(voiceParticipantFromEntry(entry));
        byChannel.insert(channelId, participants);
    }
    return byChannel;
}

bool isListed(const WorkspaceStore &workspace, const QString &serverId)
{
    const RecordList &servers = workspace.servers();
    return std::any_of(servers.cbegin(), servers.cend(),
                       [&](const QJsonObject &server) { return json::text(server, u"id") == serverId; });
}

} // namespace

QCoro::Task<ApiResult<RecordList>> loadServerWorkspace(RestTransport &rest, WorkspaceStores stores, QString serverId)
{
    const SessionTicket session = rest.sessionTicket();
    const bool listedAtStart = isListed(stores.workspace, serverId);
    // Tasks start at once: all nine requests are out before the first wait.
    auto server = serverApi::getServer(rest, serverId);
    auto categories = serverApi::getChannelCategories(rest, serverId);
    auto channels = serverApi::getChannels(rest, serverId);
    auto members = serverApi::getMembers(rest, serverId);
    auto directory = serverApi::getMemberDirectoryPage(rest, serverId, std::nullopt, 120);
    auto readStates = serverApi::getChannelReadStates(rest, serverId);
    auto roles = serverApi::getRoles(rest, serverId);
    auto commands = serverApi::getCommands(rest, serverId);
    auto voiceState = serverApi::getVoiceState(rest, serverId);

    // Awaited one statement at a time: g++ 12 mishandles co_await inside braced initialisers.
    const ApiReply serverReply = co_await std::move(server);
    const ApiReply categoriesReply = co_await std::move(categories);
    const ApiReply channelsReply = co_await std::move(channels);
    const ApiReply membersReply = co_await std::move(members);
    const ApiReply directoryReply = co_await std::move(directory);
    const ApiReply readStatesReply = co_await std::move(readStates);
    const ApiReply rolesReply = co_await std::move(roles);
    const ApiReply commandsReply = co_await std::move(commands);
    const ApiReply voiceStateReply = co_await std::move(voiceState);
    for (const ApiReply *reply : {&serverReply, &categoriesReply, &channelsReply, &membersReply, &directoryReply,
                                  &readStatesReply, &rolesReply, &commandsReply, &voiceStateReply}) {
        if (!reply->ok())
            co_return ApiResult<RecordList>{{}, reply->error};
    }
    // Signed out, or the server was removed (left, deleted, banned) while the replies
    // were on their way: its structure must not come back into the stores.
    if (!session.isCurrent()) {
        ApiError ended;
        ended.sessionEnded = true;
        co_return ApiResult<RecordList>{{}, ended};
    }
    if (listedAtStart && !isListed(stores.workspace, serverId)) {
        ApiError dropped;
        dropped.cancelled = true;
        co_return ApiResult<RecordList>{{}, dropped};
    }

    const RecordList loadedChannels = json::objects(channelsReply.body);
    WorkspaceStore &workspace = stores.workspace;
    workspace.updateServer(serverReply.body.toObject());
    workspace.setCategories(serverId, json::objects(categoriesReply.body));
    workspace.setChannels(serverId, loadedChannels);
    workspace.setMembers(serverId, json::objects(membersReply.body));
    workspace.setMemberDirectoryPage(serverId, directoryReply.body.toObject());
    workspace.setRoles(serverId, json::objects(rolesReply.body));
    workspace.setCommands(serverId, json::objects(commandsReply.body));
    stores.unread.setServerSnapshots(channelIdsOfType(loadedChannels, u"text"), json::objects(readStatesReply.body));
    stores.voice.setChannelParticipantsSnapshot(channelIdsOfType(loadedChannels, u"voice"),
                                                voiceParticipantsByChannel(voiceStateReply.body));
    co_return ApiResult<RecordList>{loadedChannels, std::nullopt};
}

void repairActiveChannels(WorkspaceStore &workspace, const QString &serverId, const RecordList &channels,
                          ActiveChannelRepair repair)
{
    if (serverId.isEmpty() || workspace.activeServerId() != serverId)
        return;
    const QStringList textIds = channelIdsOfType(channels, u"text");
    const QString firstText = textIds.value(0);
    if (!textIds.contains(workspace.activeTextChannelId()))
        workspace.setActiveTextChannel(firstText);

    QSet<QString> loadedIds;
    for (const QJsonObject &channel : channels)
        loadedIds.insert(json::text(channel, u"id"));
    const QString active = workspace.activeChannelId();
    if (active.isEmpty() ? repair == ActiveChannelRepair::Selection : !loadedIds.contains(active))
        workspace.setActiveChannel(firstText);
}

QCoro::Task<ApiResult<RecordList>> refreshServerWorkspace(RestTransport &rest, WorkspaceStores stores,
                                                          QString serverId, ActiveChannelRepair repair)
{
    ApiResult<RecordList> loaded = co_await loadServerWorkspace(rest, stores, serverId);
    if (loaded.ok())
        repairActiveChannels(stores.workspace, serverId, loaded.value, repair);
    co_return loaded;
}

} // namespace mirvane
