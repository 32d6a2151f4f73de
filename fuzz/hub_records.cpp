// The client's hub protocol reader: record framing over arbitrary message boundaries,
// the handshake answer, hub messages and the negotiate reply.
#include "client/realtime/hub_protocol.h"
#include "client/realtime/negotiation.h"
#include "fuzz_support.h"

#include <QList>
#include <cstdlib>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

// Every record the reader hands out when the bytes arrive in pieces of `piece` bytes.
QList<QByteArray> readRecords(const QByteArray &input, qsizetype piece, qsizetype limit, bool *overflowed)
{
    hub::RecordReader reader(limit);
    QList<QByteArray> records;
    *overflowed = false;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        reader.append(input.mid(at, piece));
        while (const auto record = reader.next()) {
            if (record->isEmpty() || record->contains(hub::RecordSeparator))
                std::abort(); // empty records are skipped and a record never holds a separator
            records.append(record->toByteArray());
        }
        *overflowed = *overflowed || reader.overflowed();
    }
    return records;
}

void readMessage(QByteArrayView record)
{
    const auto message = hub::parseMessage(record);
    if (!message)
        return;
    (void)hub::target(message->record);
    (void)hub::arguments(message->record);
    (void)hub::invocationId(message->record);
    (void)hub::error(message->record);
    (void)hub::allowReconnect(message->record);
    (void)hub::encode(message->record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = mirvane::fuzz::bytes(data, size);

    bool whole = false;
    bool pieces = false;
    const QList<QByteArray> records = readRecords(input, qMax<qsizetype>(1, input.size()), hub::RecordReader::DefaultLimit, &whole);
    // Record boundaries never depend on how the bytes were split into messages.
    if (readRecords(input, 3, hub::RecordReader::DefaultLimit, &pieces) != records)
        std::abort();
    readRecords(input, 7, 64, &pieces);

    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i == 0)
            (void)hub::handshakeFailure(records[i]);
        readMessage(records[i]);
    }

    if (const auto reply = hub::parseNegotiateReply(input)) {
        const QUrl hubUrl(QStringLiteral("https://hub.example.test/hubs/chat?x=1"));
        const QUrl target = reply->redirectUrl.value_or(hubUrl);
        (void)hub::negotiateUrl(target);
        const QUrl socketUrl = hub::webSocketUrl(target, reply->connectionToken, reply->redirectAccessToken.value_or(QString()));
        // The token rides in the query; the logged form never carries a query.
        if (hub::redactedUrl(socketUrl).contains(QLatin1Char('?')))
            std::abort();
    }
    return 0;
}
