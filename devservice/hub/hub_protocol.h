#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace mirvane::devservice::hubprotocol {

// SignalR JSON hub protocol: each message is a JSON text ended by the record separator 0x1E.
constexpr char kRecordSeparator = '\x1e';

enum MessageType {
    Invocation = 1,
    StreamItem = 2,
    Completion = 3,
    StreamInvocation = 4,
    CancelInvocation = 5,
    Ping = 6,
    Close = 7,
};

// Appends data to the buffer and takes out every complete record; a partial record stays.
QList<QByteArray> takeRecords(QByteArray &buffer, const QByteArray &data);
// One record parsed as a JSON object, or nullopt when it is not one.
std::optional<QJsonObject> parseRecord(const QByteArray &record);
QByteArray encode(const QJsonObject &message);

QJsonObject invocation(const QString &target, const QJsonArray &arguments);
QJsonObject completion(const QString &invocationId, const QJsonValue &result);
QJsonObject completionError(const QString &invocationId, const QString &error);
QJsonObject ping();
QJsonObject close(const QString &error, bool allowReconnect);

} // namespace mirvane::devservice::hubprotocol
