// Record parse throughput: a page of 50 channel messages from JSON bytes, read
// through the typed helpers the way the message list reads them.
#include "client/api/json_read.h"
#include "client/api/message_pages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace mirvane;

namespace {

// Builds varied optional parts: an attachment for every 5th message, a reaction for every 3rd,
// editedAt for every 7th and a reply for every 4th. Of the 50 messages on a page, that gives 10
// with an attachment, 17 with a reaction, 8 edited and 13 replies.
QJsonObject message(int i)
{
    const QString id = QStringLiteral("0b6c1f4e-7d1a-4c6e-9a51-%1").arg(i, 12, 10, QLatin1Char('0'));
    QJsonArray attachments;
    if (i % 5 == 0)
        attachments.append(QJsonObject{{"id", id + "-a"}, {"fileName", "screenshot.png"}, {"contentType", "image/png"},
                                       {"sizeBytes", 183211}, {"isImage", true},
                                       {"url", "https://files.example.org/attachments/" + id + "/screenshot.png"}});
    QJsonArray reactions;
    if (i % 3 == 0)
        reactions.append(QJsonObject{{"key", "u:👍"}, {"kind", "unicode"}, {"unicodeEmoji", "👍"},
                                     {"customEmoji", QJsonValue::Null}, {"count", 3}, {"reactedByCurrentUser", i % 2 == 0}});
    QJsonObject m{{"id", id},
                  {"channelId", "5e0f8a53-2f4d-4b55-8c0e-0a5b3c7d9e11"},
                  {"authorId", "9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d"},
                  {"authorUsername", "ada.l"},
                  {"authorDisplayName", "Ada Lovelace"},
                  {"authorAvatarUrl", "https://files.example.org/avatars/ada.png"},
                  {"content", QStringLiteral("Message %1: the build finished, see <@9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d> "
                                             "and https://example.org/changes for the list of changes.").arg(i)},
                  {"createdAt", "2025-06-01T12:34:56.1234567Z"},
                  {"editedAt", i % 7 == 0 ? QJsonValue("2025-06-01T12:40:00Z") : QJsonValue(QJsonValue::Null)},
                  {"pinnedAt", QJsonValue::Null},
                  {"isDeleted", false},
                  {"replyTo", QJsonValue::Null},
                  {"linkPreview", QJsonValue::Null},
                  {"attachments", attachments},
                  {"reactions", reactions}};
    // insert overwrites the null replyTo set in the object above.
    if (i % 4 == 0)
        m.insert("replyTo", QJsonObject{{"authorId", "x"}, {"authorDisplayName", "Grace"}, {"authorAvatarUrl", QJsonValue::Null},
                                        {"content", "Which commit?"}, {"isDeleted", false}});
    return m;
}

// Serialises the page once as compact JSON with hasMore and the first message's id as oldestId.
// main parses these same bytes again on every round.
QByteArray page()
{
    QJsonArray messages;
    for (int i = 0; i < 50; ++i)
        messages.append(message(i));
    return QJsonDocument(QJsonObject{{"messages", messages}, {"hasMore", true},
                                     {"oldestId", messages.first().toObject().value("id")}})
        .toJson(QJsonDocument::Compact);
}

// What a message row reads; the sum keeps the work from being optimised away.
qint64 readMessage(const QJsonObject &m)
{
    // An absent avatar URL contributes 0, because value_or yields an empty string.
    qint64 sum = json::text(m, u"id").size() + json::text(m, u"authorDisplayName").size()
                 + json::text(m, u"content").size() + json::optionalText(m, u"authorAvatarUrl").value_or(QString()).size();
    // Masking with 0xff keeps only the low 8 bits of the epoch milliseconds, so the sum stays
    // small but still depends on the parsed time.
    sum += json::time(m, u"createdAt").toMSecsSinceEpoch() & 0xff;
    // Most messages carry a null editedAt, so only the 8 edited ones per page add 1 here.
    sum += json::time(m, u"editedAt").isValid() ? 1 : 0;
    sum += json::boolean(m, u"isDeleted") ? 1 : 0;
    if (const auto reply = json::optionalObject(m, u"replyTo"))
        sum += json::text(*reply, u"content").size();
    for (const QJsonObject &a : json::objects(m, u"attachments"))
        sum += json::integer(a, u"sizeBytes") + json::text(a, u"fileName").size();
    for (const QJsonObject &r : json::objects(m, u"reactions"))
        sum += json::integer(r, u"count") + (json::boolean(r, u"reactedByCurrentUser") ? 1 : 0);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray bytes = page();
    qint64 messages = 0;
    qint64 checksum = 0;
    int rounds = 0;
    QElapsedTimer timer;
    timer.start();
    // Whole rounds run until 1500 ms have passed, so the last round can finish past that point.
    // The rate uses nsecsElapsed read after the loop, which includes that overrun.
    while (timer.elapsed() < 1500) {
        // Each round times the JSON parse of the bytes and readMessagePage as well as the
        // per-message reads.
        const MessagePage parsed = readMessagePage(QJsonDocument::fromJson(bytes).object());
        for (const QJsonObject &m : parsed.messages)
            checksum += readMessage(m);
        messages += parsed.messages.size();
        ++rounds;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Total messages divided by seconds. For example, 2000 rounds in 1.5 s gives 100000 messages
    // and about 66667 messages/s.
    std::printf("records-parse: %.0f messages/s\n", messages / seconds);
    // The rate is in decimal megabytes: rounds times the page's byte count, divided by seconds and
    // by 1e6.
    std::printf("records-parse-bytes: %.1f MB/s\n", rounds * double(bytes.size()) / seconds / 1e6);
    // The checksum goes to stderr, so the reads' result is used while stdout keeps only the metric
    // lines.
    std::fprintf(stderr, "page of 50 messages: %lld bytes, checksum %lld\n", static_cast<long long>(bytes.size()),
                 static_cast<long long>(checksum));
    return 0;
}
