#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The texts a conversation summary is shown with in the inbox and the centre.
namespace mirvane::conversations {

inline constexpr qsizetype previewLimit = 56;

// The trimmed name; for a direct conversation the other member's display name (else the
// first member's); for a group the first three non-empty member display names joined
// with ", ". Nothing when none of these has text.
std::optional<QString> titleOf(const QJsonObject &summary, const QString &currentUserId);
// The inbox title: titleOf, else the direct or group fallback text.
QString inboxTitle(const QJsonObject &summary, const QString &currentUserId);
// Every run of white space as one blank, trimmed; over 56 characters cut to 55, trimmed
// at the end and followed by "…".
QString previewOf(const QString &content);
// The member of a direct conversation who is not the signed-in user (else the first).
std::optional<QJsonObject> otherMember(const QJsonObject &summary, const QString &currentUserId);
// lastMessageAt, else updatedAt, as the inbox formats it; empty for an invalid date.
QString activityText(const QJsonObject &summary);
// A time with numeric day, short month, two-digit hour and minute; empty when invalid.
QString shortDateTime(const QDateTime &time);
// A person's shown name: the trimmed display name, else the username.
QString displayNameOf(const QJsonObject &person);
// The first character, upper-cased ("?" for blank text).
QString initialOf(const QString &text);

} // namespace mirvane::conversations
