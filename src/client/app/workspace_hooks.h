#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "client/state/jump_target.h"

namespace mirvane {

// What opening a server or a notification's target needs from the workspace,
// message and conversation stores and the hub. Unset hooks do nothing.
struct WorkspaceHooks {
    std::function<bool(const QString &serverId)> hasServer;
    // Replaces the server in the list when present, else adds it.
    std::function<void(const QJsonObject &server)> upsertServer;
    // GET /servers into the list.
    std::function<QCoro::Task<void>()> reloadServers;
    std::function<void(const QString &serverId)> setActiveServer;
    std::function<QCoro::Task<void>(QString serverId)> joinServer;
    // Loads the server's whole structure; yields its channels in list order, none on failure.
    std::function<QCoro::Task<std::optional<QList<QJsonObject>>>(QString serverId)> loadServerWorkspace;
    // None clears.
    std::function<void(std::optional<QString> channelId)> setActiveTextChannel;
    std::function<void(std::optional<QString> channelId)> setActiveChannel;
    std::function<void(const JumpTarget &target)> queueJumpTarget;
    // Clears the pending jump target and the jump-loading flag.
    std::function<void()> clearJumpTarget;
    std::function<void(const QJsonObject &summary)> upsertConversation;
};

} // namespace mirvane
