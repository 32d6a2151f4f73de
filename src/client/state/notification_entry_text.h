#pragma once
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// What a notification centre entry shows for an item, in the current language.
namespace mirvane::notificationEntry {

// Translation key of the kind label ("Mention", "Reply", ...).
QString kindLabelKey(const QJsonObject &item);
QString headline(const QJsonObject &item);
QString preview(const QJsonObject &item);
// The one upper-case letter shown when the item has no actor avatar.
QString avatarLetter(const QJsonObject &item);
// "Server • #channel"; names missing from the item are looked up in the workspace
// store's servers and channel lists (server id -> channels).
QString contextLine(const QJsonObject &item, const QList<QJsonObject> &servers,
                    const QHash<QString, QList<QJsonObject>> &channels);
// The launcher badge: the count, or "99+" above 99.
QString badgeText(int unreadCount);

} // namespace mirvane::notificationEntry
