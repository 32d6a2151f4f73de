#pragma once
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Typed reads of records as received. Every record comes from the network, so a
// member of the wrong type reads as absent instead of being trusted or crashing.
namespace mirvane::json {

// Text when the value is text, else the fallback.
QString asText(const QJsonValue &value, const QString &fallback = {});
QString text(const QJsonObject &record, QStringView key, const QString &fallback = {});
// Text when the value is text; absent for null, missing and other types.
std::optional<QString> optionalText(const QJsonValue &value);
std::optional<QString> optionalText(const QJsonObject &record, QStringView key);
// Non-blank text, else absent (ids and names that must carry something).
std::optional<QString> nonBlankText(const QJsonObject &record, QStringView key);

// Numbers. integer() truncates toward zero and saturates at the int range.
std::optional<double> optionalNumber(const QJsonValue &value);
double number(const QJsonObject &record, QStringView key, double fallback = 0);
int integer(const QJsonValue &value, int fallback = 0);
int integer(const QJsonObject &record, QStringView key, int fallback = 0);

bool boolean(const QJsonObject &record, QStringView key, bool fallback = false);
std::optional<bool> optionalBoolean(const QJsonObject &record, QStringView key);

// Empty when the member is not an object / not a list.
QJsonObject object(const QJsonObject &record, QStringView key);
std::optional<QJsonObject> optionalObject(const QJsonObject &record, QStringView key);
QJsonArray array(const QJsonObject &record, QStringView key);
// The object entries of a list; other entries are skipped.
QList<QJsonObject> objects(const QJsonValue &list);
QList<QJsonObject> objects(const QJsonObject &record, QStringView key);
// The text entries of a list (permission names, role ids); other entries are skipped.
QStringList texts(const QJsonObject &record, QStringView key);

// Wire times are ISO 8601 in UTC; a time without a zone is taken as UTC.
// Invalid QDateTime for anything unreadable.
QDateTime time(const QJsonValue &value);
QDateTime time(const QJsonObject &record, QStringView key);

// The text value, or JSON null when the member is not text (nullable members).
QJsonValue textOrNull(const QJsonObject &record, QStringView key);

// online, idle, dnd or offline; anything else counts as offline.
QString presence(const QJsonValue &value);
QString presence(const QJsonObject &record, QStringView key = u"status");

} // namespace mirvane::json
