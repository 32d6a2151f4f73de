/*
 * Inserts or replaces a server in the workspace store by id. A linear scan of servers() chooses
 * updateServer for an id already present and addServer otherwise.
 */
#include "client/state/server_upsert.h"

#include "client/state/store_types.h"
#include "client/state/workspace_store.h"

#include <algorithm>

namespace mirvane {

void putServer(WorkspaceStore &workspace, const QJsonObject &server)
{
    const QString id = recordId(server);
    const auto &servers = workspace.servers();
    const bool present = std::any_of(servers.cbegin(), servers.cend(),
                                     [&](const QJsonObject &record) { return recordId(record) == id; });
    if (present)
        workspace.updateServer(server);
    else
        workspace.addServer(server);
}

} // namespace mirvane
