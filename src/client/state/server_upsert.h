#pragma once
#include <QJsonObject>

namespace mirvane {

class WorkspaceStore;

// Replaces the store's server with the same id, else adds it at the end (a server created
// or joined, or answered again).
void putServer(WorkspaceStore &workspace, const QJsonObject &server);

} // namespace mirvane
