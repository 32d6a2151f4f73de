#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The JSON hub protocol: records of UTF-8 JSON, each ended by the 0x1E record separator.
namespace mirvane::hub {

inline constexpr char RecordSeparator = '\x1e';

enum MessageType : int {
    InvocationMessage = 1,
    StreamItemMessage = 2,
    CompletionMessage = 3,
    StreamInvocationMessage = 4,
    CancelInvocationMessage = 5,
    PingMessage = 6,
    CloseMessage = 7,
};

// Collects received bytes and hands out complete records. A WebSocket message may hold
// part of a record, one record or several; records never depend on message boundaries.
class RecordReader {
public:
    // Largest record accepted; a longer unterminated tail means the peer is broken.
    static constexpr qsizetype DefaultLimit = 16 * 1024 * 1024;

    explicit RecordReader(qsizetype limit = DefaultLimit) : m_limit(limit) {}

    void append(const QByteArray &bytes);
    // The next complete record without its separator (empty records are skipped). The view
    // stays valid until the next append() or clear().
    std::optional<QByteArrayView> next();
    // True when the bytes waiting for a separator exceed the limit.
    bool overflowed() const { return m_buffer.size() - m_offset > m_limit; }
    qsizetype pendingBytes() const { return m_buffer.size() - m_offset; }
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    qsizetype m_limit;
};

// A message as received: the record itself, read through the helpers below.
struct Message {
    int type = 0;
    QJsonObject record;
};

// Nullopt unless the record is a JSON object with a whole-number `type`. Unknown types
// are returned as they are; the caller decides to ignore them.
std::optional<Message> parseMessage(QByteArrayView record);

QString target(const QJsonObject &message);
QJsonArray arguments(const QJsonObject &message);
QString invocationId(const QJsonObject &message);
// The `error` member when it is present (completion and close messages).
std::optional<QString> error(const QJsonObject &message);
bool allowReconnect(const QJsonObject &message);

// The handshake request for the JSON protocol, version 1, with its separator.
QByteArray handshakeRequest();
// Nullopt when the record accepts the handshake, else why it does not.
std::optional<QString> handshakeFailure(QByteArrayView record);

// An invocation without an id expects no completion.
QJsonObject makeInvocation(const QString &target, const QJsonArray &arguments,
                           const QString &invocationId = {});
QJsonObject makeCompletionError(const QString &invocationId, const QString &error);
QJsonObject makePing();
QJsonObject makeClose();

// Compact JSON plus the record separator.
QByteArray encode(const QJsonObject &message);

} // namespace mirvane::hub
