/*
 * Keeps the voice resume record as one compact JSON object under a single key of the given storage
 * and reads it back with checks. Reading gives nothing for a value that does not parse as an
 * object, has a scope other than "channel" or "conversation", or has an empty or blank room id. A
 * blank or non-string serverId only makes that field absent. Writing replaces the whole record
 * each time.
 */
#include "client/voice/voice_resume.h"

#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mirvane {

namespace {
QString key() { return QString::fromLatin1(session_keys::voiceResume); }
} // namespace

std::optional<VoiceResume> readVoiceResume(const KeyValueStorage &storage)
{
    const std::optional<QString> stored = storage.get(key());
    if (!stored)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    const QJsonValue scope = record.value(u"scope");
    const QJsonValue roomId = record.value(u"roomId");
    // A scope that is missing or not a string never equals either word, so it also ends the read.
    if (scope != QLatin1String("channel") && scope != QLatin1String("conversation"))
        return std::nullopt;
    if (!roomId.isString() || roomId.toString().trimmed().isEmpty())
        return std::nullopt;
    VoiceResume resume{scope.toString(), roomId.toString(), std::nullopt};
    const QJsonValue serverId = record.value(u"serverId");
    // Example: a conversation record is written with "serverId": null, which is not a string, so
    // it reads back with serverId absent.
    if (serverId.isString() && !serverId.toString().trimmed().isEmpty())
        resume.serverId = serverId.toString();
    return resume;
}

void writeVoiceResume(KeyValueStorage &storage, const VoiceResume &resume)
{
    const QJsonObject record{
        {QStringLiteral("scope"), resume.scope},
        {QStringLiteral("roomId"), resume.roomId},
        {QStringLiteral("serverId"), resume.serverId ? QJsonValue(*resume.serverId) : QJsonValue(QJsonValue::Null)},
    };
    storage.set(key(), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

void removeVoiceResume(KeyValueStorage &storage) { storage.remove(key()); }

} // namespace mirvane
