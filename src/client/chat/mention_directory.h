#pragma once
#include "client/chat/mention_tokens.h"

#include <QJsonObject>
#include <QList>

namespace mirvane::mentions {

// Labels and colours of one server's members (memberLabel, memberColor) and roles
// (name, colorHex), with the translated fallback labels of the current language.
MentionDirectory buildDirectory(const QList<QJsonObject> &members, const QList<QJsonObject> &roles);

} // namespace mirvane::mentions
