#pragma once
// 10,000 messages of mixed content as the service sends them: mentions, links, role
// mentions, images, reactions and replies, shared by the message benchmarks.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace mirvane::bench {

constexpr int total = 10000;
const QString channelId = QStringLiteral("c0000000-0000-4000-8000-000000000001");

inline QString idOf(const char *prefix, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(QLatin1String(prefix)).arg(n, 12, 10, QLatin1Char('0'));
}

// Resident memory in KiB.
inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

inline QJsonObject makeMessage(int n)
{
    const QString author = idOf("a0000000", n % 9);
    QString content = QStringLiteral("message %1: some ordinary text of a chat line").arg(n);
    if (n % 3 == 0)
        content += QStringLiteral(" <@%1> see https://example.org/page/%2.").arg(idOf("a0000000", n % 9)).arg(n);
    if (n % 7 == 0)
        content += QStringLiteral(" <@&%1>").arg(idOf("r0000000", 1));
    QJsonObject message{
        {"id", idOf("00000000", n)},
        {"channelId", channelId},
        {"authorId", author},
        {"authorDisplayName", QStringLiteral("Member %1").arg(n % 9)},
        {"authorAvatarUrl", QJsonValue::Null},
        {"content", content},
        {"createdAt", QStringLiteral("2026-01-01T12:%1:00.000Z").arg(n % 60, 2, 10, QLatin1Char('0'))},
        {"editedAt", QJsonValue::Null},
        {"pinnedAt", QJsonValue::Null},
        {"isDeleted", false},
        {"replyTo", QJsonValue::Null},
        {"attachments", QJsonArray{}},
        {"reactions", QJsonArray{}},
        {"linkPreview", QJsonValue::Null},
    };
    if (n % 10 == 0)
        message.insert("attachments", QJsonArray{QJsonObject{{"id", idOf("f0000000", n)}, {"fileName", "photo.png"},
                                                             {"contentType", "image/png"}, {"sizeBytes", 123456},
                                                             {"isImage", true},
                                                             {"url", "https://files.example.org/a/b/photo.png"}}});
    if (n % 5 == 0)
        message.insert("reactions", QJsonArray{QJsonObject{{"key", "👍"}, {"kind", "unicode"}, {"unicodeEmoji", "👍"},
                                                           {"customEmoji", QJsonValue::Null}, {"count", 3},
                                                           {"reactedByCurrentUser", false}}});
    if (n % 11 == 0)
        message.insert("replyTo", QJsonObject{{"authorId", author}, {"authorDisplayName", "Member"},
                                             {"content", "an earlier line that was replied to"}, {"isDeleted", false}});
    return message;
}

// The messages as the client holds them after a request: the page's JSON text as the
// service sends it, parsed the way the REST client parses a reply. (Records built member
// by member carry spare capacity that parsed ones do not.)
inline QList<QJsonObject> receivedMessages()
{
    // Written one message at a time, so that no built record is alive beside the parsed ones.
    QByteArray body("[");
    for (int n = 0; n < total; ++n) {
        if (n > 0)
            body += ',';
        body += QJsonDocument(makeMessage(n)).toJson(QJsonDocument::Compact);
    }
    body += ']';
    QList<QJsonObject> messages;
    messages.reserve(total);
    for (const QJsonValue &value : QJsonDocument::fromJson(body).array())
        messages.append(value.toObject());
    return messages;
}

} // namespace mirvane::bench
