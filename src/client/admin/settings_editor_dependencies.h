#pragma once
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class RestTransport;
class ToastStore;
class WorkspaceStore;

// What the server settings' role and rule editors work with: the service, the open
// server's stores, and the reload of a server after a save.
struct SettingsEditorDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    AuthStore &auth;
    ToastStore &toasts;
    std::function<QCoro::Task<void>(QString serverId)> reloadServer;
};

} // namespace mirvane
