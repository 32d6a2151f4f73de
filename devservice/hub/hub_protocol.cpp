/*
 * Frames and builds SignalR JSON hub protocol messages. takeRecords splits an incoming byte stream
 * at the separator, keeping any unfinished tail in the caller's buffer, and parseRecord turns one
 * record into a JSON object. The builders make outgoing message objects, which encode compacts and
 * terminates with the separator.
 */
#include "hub/hub_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mirvane::devservice::hubprotocol {

QList<QByteArray> takeRecords(QByteArray &buffer, const QByteArray &data)
{
    buffer.append(data);
    QList<QByteArray> records;
    qsizetype start = 0;
    // Each pass takes the bytes between the previous separator and the next one. For example, a
    // buffer holding "{a}\x1e{b}\x1e{c" yields two records and leaves "{c" for the next call.
    for (qsizetype end = buffer.indexOf(kRecordSeparator); end >= 0;
         end = buffer.indexOf(kRecordSeparator, start)) {
        records.append(buffer.mid(start, end - start));
        start = end + 1;
    }
    // Only the consumed bytes are dropped, so a trailing partial record survives. Two adjacent
    // separators still produce an empty record.
    buffer.remove(0, start);
    return records;
}

std::optional<QJsonObject> parseRecord(const QByteArray &record)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(record, &error);
    // Valid JSON that is not an object, such as an array, is rejected as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray encode(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + kRecordSeparator;
}

QJsonObject invocation(const QString &target, const QJsonArray &arguments)
{
    return QJsonObject{{"type", Invocation}, {"target", target}, {"arguments", arguments}};
}

QJsonObject completion(const QString &invocationId, const QJsonValue &result)
{
    return QJsonObject{{"type", Completion}, {"invocationId", invocationId}, {"result", result}};
}

QJsonObject completionError(const QString &invocationId, const QString &error)
{
    return QJsonObject{{"type", Completion}, {"invocationId", invocationId}, {"error", error}};
}

QJsonObject ping()
{
    return QJsonObject{{"type", Ping}};
}

QJsonObject close(const QString &error, bool allowReconnect)
{
    QJsonObject message{{"type", Close}};
    // An empty error and a false allowReconnect are left out of the message rather than sent.
    if (!error.isEmpty())
        message.insert("error", error);
    if (allowReconnect)
        message.insert("allowReconnect", true);
    return message;
}

} // namespace mirvane::devservice::hubprotocol
