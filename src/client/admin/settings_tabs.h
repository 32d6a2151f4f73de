#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The server settings dialog's tabs and who sees them.
namespace mirvane::settingsTabs {

// In the dialog's order: general, permissions, roles, emojis, moderation (logs), bans, invites.
QStringList all();
// The tabs the user may see in this server.
QStringList visible(const QJsonObject &server, const QString &userId);
// The first of general, permissions, roles, emojis, moderation, invites the user may
// see (bans is never first), else general.
QString first(const QJsonObject &server, const QString &userId);

} // namespace mirvane::settingsTabs
