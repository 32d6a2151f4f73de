#pragma once
#include <QJsonObject>
#include <QString>

// Who may do what, read from the permission lists the service computes per server
// (`currentUserPermissions`) and per channel (`effectivePermissions`). The client never
// derives these lists from roles and overwrites. An empty object stands for a missing record.
namespace mirvane {

// The member's nickname, else its display name.
QString memberLabel(const QJsonObject &member);

// Whether userId (the signed-in user) owns the server. An empty id never owns anything.
bool isServerOwner(const QJsonObject &server, const QString &userId);

// The owner passes every check; Administrator in the server's list passes every check.
bool hasServerPermission(const QJsonObject &server, const QString &name, const QString &userId);

// The owner passes every check; Administrator in the channel's list passes every check.
bool hasChannelPermission(const QJsonObject &server, const QJsonObject &channel, const QString &name,
                          const QString &userId);

} // namespace mirvane
