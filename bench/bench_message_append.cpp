// Cost of one incoming message appended to a channel that already holds many,
// through the channel message store and the list model a message view uses.
#include "client/state/channel_message_store.h"
#include "client/state/message_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <algorithm>
#include <cstdio>

using namespace mirvane;

namespace {

// Number of messages each run appends, one at a time, to a fresh store. The two readings are taken
// from the appends that bring the list to 1000 rows and to 10000 rows.
constexpr int total = 10000;
constexpr int window = 500; // appends averaged for each reading
// Each reading is taken once per run, and main reports the median of the five. A single slow run
// therefore does not move the printed figure.
constexpr int runs = 5;

// The id ends in n padded to 12 digits, so n=42 gives "...-000000000042" and every id is distinct.
// The author id cycles through seven values via n % 7. All messages share one channelId, the
// channel the model is keyed to in run.
QJsonObject makeMessage(int n)
{
    return QJsonObject{
        {"id", QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
        {"channelId", "c0000000-0000-4000-8000-000000000001"},
        {"authorId", QStringLiteral("a0000000-0000-4000-8000-%1").arg(n % 7, 12, 10, QLatin1Char('0'))},
        {"authorDisplayName", "Someone"},
        {"authorAvatarUrl", QJsonValue::Null},
        {"content", QStringLiteral("message number %1 with a little text in it").arg(n)},
        {"createdAt", "2026-01-01T12:00:00.000Z"},
        {"editedAt", QJsonValue::Null},
        {"pinnedAt", QJsonValue::Null},
        {"isDeleted", false},
        {"replyTo", QJsonValue::Null},
        {"attachments", QJsonArray{}},
        {"reactions", QJsonArray{}},
    };
}

struct Reading {
    double median = 0; // the typical append
    double mean = 0;   // includes the occasional growth of the list and its id index
};

// Takes the list by value, so sorting leaves the caller's list untouched. The median is the
// element at size/2 after sorting; for a window of 500 that is index 250, the upper of the two
// middle values. The list must not be empty, which holds because the window is 500.
Reading readingOf(QList<qint64> spent)
{
    std::sort(spent.begin(), spent.end());
    qint64 sum = 0;
    for (qint64 ns : spent)
        sum += ns;
    return {double(spent.at(spent.size() / 2)), double(sum) / double(spent.size())};
}

// Nanoseconds per append over the appends that bring the list to 1000 and to 10000.
std::pair<Reading, Reading> run(const QList<QJsonObject> &messages)
{
    // A new store and model each run, so every run starts from an empty channel. setKey uses the
    // first message's channel, which requires messages to be non-empty.
    ChannelMessageStore store;
    MessageListModel model(&store);
    model.setKey(messages.first().value(u"channelId").toString());
    qint64 rowsSeen = 0;
    // Counts the rows across every insertion signal, as a check that the appends reached the
    // model.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        rowsSeen += last - first + 1;
    });

    QList<qint64> spent;
    spent.reserve(total);
    QElapsedTimer timer;
    for (int i = 0; i < total; ++i) {
        timer.start();
        store.appendMessage(messages.at(i));
        spent.append(timer.nsecsElapsed());
    }
    // A mismatch is only reported on stderr; the timings are still printed and the exit code stays
    // 0.
    if (rowsSeen != total || model.rowCount() != total)
        std::fprintf(stderr, "model saw %lld rows of %d\n", static_cast<long long>(rowsSeen), total);
    // mid(500, 500) holds the times of appends 501 to 1000, and mid(9500, 500) those of appends
    // 9501 to 10000.
    return {readingOf(spent.mid(1000 - window, window)), readingOf(spent.mid(total - window, window))};
}

// The readings are in nanoseconds, and dividing by 1000 gives microseconds. With five runs, index
// 2 is the exact median.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<QJsonObject> messages;
    messages.reserve(total);
    for (int i = 0; i < total; ++i)
        messages.append(makeMessage(i));

    // Index 0 collects the readings at 1000 rows and index 1 those at 10000 rows.
    QList<double> medians[2];
    QList<double> means[2];
    for (int r = 0; r < runs; ++r) {
        const auto [at1000, at10000] = run(messages);
        medians[0].append(at1000.median);
        medians[1].append(at10000.median);
        means[0].append(at1000.mean);
        means[1].append(at10000.mean);
    }
    std::printf("message_append_median_at_1000: %.2f us\n", median(medians[0]));
    std::printf("message_append_median_at_10000: %.2f us\n", median(medians[1]));
    std::printf("message_append_mean_at_1000: %.2f us\n", median(means[0]));
    std::printf("message_append_mean_at_10000: %.2f us\n", median(means[1]));
    return 0;
}
