#pragma once

#include <QString>

namespace mirvane::devservice {

class Service;

// Servers (list, create, read, update, delete, leave) and, through the files beside this one,
// channels, categories, layout, overwrites, roles, members and moderation.
void registerServerRoutes(Service &service);

// A new server with its everyone role, the owner as first member and a starter layout.
QString createServer(Service &service, const QString &ownerId, const QString &name);
// Adds a member (no roles) and tells the server; nothing when already a member.
void addMember(Service &service, const QString &serverId, const QString &userId);
// Removes a membership and everything of it (group membership, read marks); tells the server.
void removeMember(Service &service, const QString &serverId, const QString &userId);

} // namespace mirvane::devservice
