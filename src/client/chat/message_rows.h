#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// How one row of the message list looks next to its neighbours.
namespace mirvane::rows {

// Messages of one author closer than this (inclusive) share one header.
inline constexpr qint64 groupingGapSeconds = 300;

// Whether a row starts a group (avatar and author line): the first row, another author
// than the previous row, or more than 300 seconds after it. A row whose time, or whose
// previous row's time, cannot be read starts a group.
bool showsHeader(const QJsonObject *previous, const QJsonObject &message);

// What the recent-unread mark of a row depends on.
struct UnreadMarkContext {
    QString currentUserId;
    QString firstUnreadMessageId;
    QDateTime firstUnreadAt;  // invalid: none
    QDateTime joinedAt;       // the signed-in user's joinedAt in the server; invalid: unknown
};

// Never the user's own messages, never messages from before the user joined; the first
// unread message; else every message created strictly after the first unread time.
bool isUnreadRecent(const QJsonObject &message, const UnreadMarkContext &context);

} // namespace mirvane::rows
