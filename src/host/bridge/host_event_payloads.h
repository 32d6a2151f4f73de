#pragma once
#include "host/bridge/ordered_json.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mirvane {

// Payloads of the host events and the update info record, members in their fixed order.
// Every member is always present; what does not apply is null.

// {kind: "setPresence", presence}
OrderedJsonObject setPresenceTrayAction(const QString &presence);
// {kind: "logout", presence: null}
OrderedJsonObject logoutTrayAction();

// {kind, version, contentLength, chunkLength, downloadedBytes}
OrderedJsonObject updateStartedPayload(const std::optional<QString> &version, std::optional<qint64> contentLength);
OrderedJsonObject updateProgressPayload(const std::optional<QString> &version, std::optional<qint64> contentLength,
                                        qint64 chunkLength, qint64 downloadedBytes);
OrderedJsonObject updateFinishedPayload(const std::optional<QString> &version);
OrderedJsonObject updateErrorPayload(const std::optional<QString> &version);

// The links the operating system opened, as an array of strings.
QJsonArray deepLinksPayload(const QStringList &links);

// {version, currentVersion, notes, pubDate}: the answer of check_for_app_update.
OrderedJsonObject appUpdateInfo(const QString &version, const QString &currentVersion,
                                const std::optional<QString> &notes, const std::optional<QString> &pubDate);

} // namespace mirvane
