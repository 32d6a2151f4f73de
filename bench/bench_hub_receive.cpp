// Hub events per second from received WebSocket text to a store-like handler, on one core:
// UTF-8 conversion of the text frame, record framing, JSON parsing and handler lookup.
// Measured in thread CPU time: the machine is shared, and one core is what is asked for.
#include "client/realtime/hub_handlers.h"
#include "client/realtime/hub_protocol.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <cstdio>
#include <ctime>

using namespace mirvane;

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QString reactionRecord(int i)
{
    const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i % 100000, 12, 10, QLatin1Char('0'));
    return QStringLiteral("{\"type\":1,\"target\":\"MessageReactionUpdated\",\"arguments\":[{"
                          "\"channelId\":\"8d6c1a4e-6f0b-4c55-9a38-1f2d3c4b5a69\",\"messageId\":\"%1\","
                          "\"reactions\":[{\"emoji\":\"\U0001F44D\",\"count\":3,\"me\":false},"
                          "{\"emoji\":\"party\",\"count\":1,\"me\":true}]}]}\x1e")
        .arg(id);
}

} // namespace

int main()
{
    constexpr int Events = 200000;
    constexpr int Distinct = 1000;
    QList<QString> frames;  // one record per WebSocket message, as the hub sends them
    for (int i = 0; i < Distinct; ++i)
        frames.append(reactionRecord(i));

    hub::HandlerTable handlers;
    for (const char *name : {"NewMessage", "MessageUpdated", "MessageDeleted", "TypingStarted", "PresenceChanged"})
        handlers.add(QString::fromLatin1(name), [](const QJsonArray &) {});
    QHash<QString, int> reactionCounts;  // stands in for the message store
    handlers.add(QStringLiteral("MessageReactionUpdated"), [&reactionCounts](const QJsonArray &arguments) {
        const QJsonObject payload = arguments.at(0).toObject();
        reactionCounts[payload.value(QLatin1String("messageId")).toString()] =
            int(payload.value(QLatin1String("reactions")).toArray().size());
    });

    hub::RecordReader reader;
    qint64 dispatched = 0;
    const double started = threadCpuSeconds();
    for (int i = 0; i < Events; ++i) {
        reader.append(frames.at(i % Distinct).toUtf8());
        while (const auto record = reader.next()) {
            const auto message = hub::parseMessage(*record);
            if (!message || message->type != hub::InvocationMessage)
                continue;
            if (const auto *list = handlers.find(hub::target(message->record))) {
                const QJsonArray arguments = hub::arguments(message->record);
                for (const auto &handler : *list)
                    handler(arguments);
                ++dispatched;
            }
        }
    }
    const double seconds = threadCpuSeconds() - started;
    if (dispatched != Events || reactionCounts.size() != Distinct) {
        std::fprintf(stderr, "hub-receive: dispatched %lld of %d events\n", static_cast<long long>(dispatched), Events);
        return 1;
    }
    std::printf("hub-receive: %.0f events/s\n", double(Events) / seconds);
    return 0;
}
