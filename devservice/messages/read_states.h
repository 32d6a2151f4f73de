#pragma once

#include <QJsonObject>
#include <QString>

namespace mirvane::devservice {

class Service;

// Read state of one text channel for a user: unread messages by others after the last read
// one (or, before any read mark, after the user joined the server).
QJsonObject readStateFor(Service &service, const QJsonObject &channel, const QString &userId);
// Moves the read mark to a message of the channel.
QJsonObject markChannelRead(Service &service, const QJsonObject &channel, const QString &userId,
                            const QJsonObject &message);

} // namespace mirvane::devservice
