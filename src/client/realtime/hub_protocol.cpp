/*
 * Frames and reads the JSON hub protocol. RecordReader buffers received bytes and hands out
 * records that end with the separator. parseMessage and handshakeFailure turn one record into a
 * typed message or into a handshake verdict. The make helpers and encode build the outgoing
 * records. A reader is used as append() followed by repeated next() until it returns nullopt.
 * Views from next() point into the reader's buffer, so they must be used up before the next
 * append() or clear().
 */
#include "client/realtime/hub_protocol.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <cstring>

namespace mirvane::hub {

void RecordReader::append(const QByteArray &bytes)
{
    // Offset at or past the end means every earlier byte was handed out, so the new bytes can
    // replace the buffer outright.
    if (m_offset >= m_buffer.size()) {
        // Nothing pending: share the received bytes instead of copying them.
        m_buffer = bytes;
        m_offset = 0;
        return;
    }
    // Drops the prefix that was already handed out, so only the pending partial record is kept.
    // For example, with 10 buffered bytes and offset 7, the 3 pending bytes move to the front
    // before the new bytes follow them.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QByteArrayView> RecordReader::next()
{
    // Scans from the offset for the next separator. For "{a}" then two separators then "{b}", the
    // first call returns "{a}" and moves the offset to 4. The second call skips the empty record,
    // finds no separator after "{b}" and returns nullopt with "{b}" still pending.
    while (m_offset < m_buffer.size()) {
        const char *begin = m_buffer.constData() + m_offset;
        const auto *end = static_cast<const char *>(
            std::memchr(begin, RecordSeparator, size_t(m_buffer.size() - m_offset)));
        // The unterminated tail stays in the buffer and is completed by a later append().
        if (!end)
            return std::nullopt;
        const qsizetype length = end - begin;
        m_offset += length + 1;
        if (length > 0)
            return QByteArrayView(begin, length);
    }
    return std::nullopt;
}

void RecordReader::clear()
{
    m_buffer.clear();
    m_offset = 0;
}

namespace {

QJsonObject parseObject(QByteArrayView record, bool *ok)
{
    QJsonParseError parseError;
    // fromRawData wraps the record's bytes without copying them. The record is valid only when it
    // parses and its top level is an object, so arrays and scalars are rejected.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(record.data(), record.size()), &parseError);
    *ok = parseError.error == QJsonParseError::NoError && document.isObject();
    return *ok ? document.object() : QJsonObject();
}

} // namespace

std::optional<Message> parseMessage(QByteArrayView record)
{
    bool ok = false;
    QJsonObject object = parseObject(record, &ok);
    if (!ok)
        return std::nullopt;
    const QJsonValue type = object.value(QLatin1String("type"));
    // The type must be a JSON number, so the text "1" is rejected.
    if (!type.isDouble())
        return std::nullopt;
    const double number = type.toDouble();
    // Only whole numbers within ±1e9 pass, so the int conversion cannot overflow. For example, 3
    // passes as a completion, while 1.5 and 1e10 are rejected.
    if (number != std::floor(number) || std::abs(number) > 1e9)
        return std::nullopt;
    return Message{int(number), std::move(object)};
}

QString target(const QJsonObject &message)
{
    return message.value(QLatin1String("target")).toString();
}

QJsonArray arguments(const QJsonObject &message)
{
    return message.value(QLatin1String("arguments")).toArray();
}

QString invocationId(const QJsonObject &message)
{
    return message.value(QLatin1String("invocationId")).toString();
}

std::optional<QString> error(const QJsonObject &message)
{
    const QJsonValue value = message.value(QLatin1String("error"));
    // A missing or null error member means the message carries no error.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A non-text error is still an error.
    return value.isString() ? value.toString() : QStringLiteral("unknown error");
}

bool allowReconnect(const QJsonObject &message)
{
    // A missing or non-boolean member counts as not allowed.
    return message.value(QLatin1String("allowReconnect")).toBool(false);
}

QByteArray handshakeRequest()
{
    return QByteArrayLiteral("{\"protocol\":\"json\",\"version\":1}\x1e");
}

std::optional<QString> handshakeFailure(QByteArrayView record)
{
    bool ok = false;
    const QJsonObject object = parseObject(record, &ok);
    if (!ok)
        return QStringLiteral("The handshake response is not a JSON object.");
    // A handshake response has no type member, so a record with one means the hub skipped the
    // handshake. An empty object is accepted.
    if (object.contains(QLatin1String("type")))
        return QStringLiteral("Expected a handshake response, got a hub message.");
    if (const auto failure = error(object))
        return QStringLiteral("The server refused the handshake: %1").arg(*failure);
    return std::nullopt;
}

QJsonObject makeInvocation(const QString &target, const QJsonArray &arguments, const QString &invocationId)
{
    QJsonObject message{{QStringLiteral("type"), InvocationMessage},
                        {QStringLiteral("target"), target},
                        {QStringLiteral("arguments"), arguments}};
    // With an empty id the member is left out, and the hub sends no completion.
    if (!invocationId.isEmpty())
        message.insert(QStringLiteral("invocationId"), invocationId);
    return message;
}

QJsonObject makeCompletionError(const QString &invocationId, const QString &error)
{
    return {{QStringLiteral("type"), CompletionMessage},
            {QStringLiteral("invocationId"), invocationId},
            {QStringLiteral("error"), error}};
}

QJsonObject makePing()
{
    return {{QStringLiteral("type"), PingMessage}};
}

QJsonObject makeClose()
{
    return {{QStringLiteral("type"), CloseMessage}};
}

QByteArray encode(const QJsonObject &message)
{
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // JSON text escapes control characters inside strings, so the separator appears only at the
    // end of the record.
    bytes.append(RecordSeparator);
    return bytes;
}

} // namespace mirvane::hub
