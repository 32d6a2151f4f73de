#pragma once
#include <QJsonObject>
#include <QString>

// The title and body of the desktop notification for a notification item.
namespace mirvane::notificationText {

inline constexpr int bodyLimit = 180;

// "actor · context", or the context alone; the context is the conversation name,
// else the server name, else "Mirvane".
QString title(const QJsonObject &item);
// "#channel: " or "conversation: " before the body (else the title, else "Yeni bildirim"),
// on one line, cut to 179 characters plus "…" when longer than 180.
QString body(const QJsonObject &item);
// White space runs made one space, trimmed, limited as above; empty gives "Yeni bildirim".
QString oneLineBody(const QString &text);

} // namespace mirvane::notificationText
