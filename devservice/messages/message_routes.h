#pragma once

#include <QJsonObject>
#include <optional>

namespace mirvane::devservice {
class Service;
// Channel and conversation messages (pages, context, send, edit, delete, reactions, reports),
// channel pins, search, read state, attachments and commands, and notifications.
void registerMessageRoutes(Service &service);
// Pins, search, read state, attachment sessions and addresses, commands, others' reactions.
void registerChannelOnlyRoutes(Service &service);
// Link previews from a local table (no outside fetches).
void registerLinkPreviewRoutes(Service &service);
// The local table's preview of one address, if it has one.
std::optional<QJsonObject> knownLinkPreview(const QString &address);
// The preview of the first address in a message text that the table knows, else null.
QJsonValue linkPreviewOfContent(const QString &content);
} // namespace mirvane::devservice
