#pragma once
#include "client/api/api_types.h"
#include "client/state/store_types.h"

namespace mirvane {

class UnreadStore;
class VoiceStore;
class WorkspaceStore;

// The stores one server load fills.
struct WorkspaceStores {
    WorkspaceStore &workspace;
    UnreadStore &unread;
    VoiceStore &voice;
};

// How the active channels are mended after a server's channels were reloaded.
enum class ActiveChannelRepair {
    Refresh,   // a hub-announced change: an active channel that is still there stays
    Selection, // the user opened the server: also fills an empty active channel
};

// Loads a server's whole structure with nine parallel requests and stores it in
// the workspace, unread and voice stores. Yields the server's channels; when any
// request fails, yields that error and stores nothing. Nothing is stored either when
// the session ended meanwhile (error marked sessionEnded) or when the server was listed
// at the start and is gone when the replies are in (error marked cancelled).
QCoro::Task<ApiResult<RecordList>> loadServerWorkspace(RestTransport &rest, WorkspaceStores stores, QString serverId);

// Loads the server, then, when it is the active server, mends the active channels.
QCoro::Task<ApiResult<RecordList>> refreshServerWorkspace(RestTransport &rest, WorkspaceStores stores,
                                                          QString serverId,
                                                          ActiveChannelRepair repair = ActiveChannelRepair::Refresh);

// Mends the active channels of `serverId` (when active) against its loaded channels:
// an active text channel that is gone becomes the first text channel (or none), and
// so does an active channel that is gone.
void repairActiveChannels(WorkspaceStore &workspace, const QString &serverId, const RecordList &channels,
                          ActiveChannelRepair repair);

} // namespace mirvane
