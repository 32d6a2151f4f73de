#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace mirvane {

// The signed-in user's record as read back from storage: members that are missing
// (or of the wrong type) take their defaults: empty texts, null avatarUrl, offline,
// not a platform admin, direct messages from non-friends allowed. Other members stay.
// None when the stored value is not an object.
std::optional<QJsonObject> storedUserWithDefaults(const QJsonValue &stored);

} // namespace mirvane
