#pragma once
#include <QDateTime>
#include <QJsonObject>

// Small rules read off single records.
namespace mirvane {

// Read state: negative unread counts count as 0.
int readStateUnreadCount(const QJsonObject &readState);

// An invite is unusable once `expiresAt` is not in the future (a null one never
// expires) or `useCount` has reached `maxUses` (null: unlimited).
bool isInviteUsable(const QJsonObject &invite, const QDateTime &now);

// A member is timed out while `timedOutUntil` lies in the future.
bool isMemberTimedOut(const QJsonObject &member, const QDateTime &now);

// What orders conversations (most recent first): `lastMessageAt`, else `updatedAt`.
QDateTime conversationActivityTime(const QJsonObject &conversation);

} // namespace mirvane
