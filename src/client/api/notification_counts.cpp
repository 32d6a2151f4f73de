/*
 * Normalises the service's per-channel mention counts from any of three shapes into a map that
 * holds only positive whole counts, and reads the unread total. positiveCount rounds fractions up
 * and drops zero, negative or non-numeric values.
 */
#include "client/api/notification_counts.h"

#include "client/api/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace mirvane {
namespace {

// Counts are whole numbers; a stray fraction above 0 still means "something unread".
std::optional<int> positiveCount(const QJsonValue &value)
{
    const std::optional<double> n = json::optionalNumber(value);
    if (!n || *n <= 0)
        return std::nullopt;
    // For example 0.2 becomes 1 and 3.0 stays 3, while 0 and -1 yield none.
    return json::integer(QJsonValue(std::ceil(*n)));
}

} // namespace

ChannelTagCounts normaliseChannelTagCounts(const QJsonValue &value)
{
    ChannelTagCounts counts;
    if (value.isArray()) {
        // Later entries for the same channel win, including ones that clear it.
        for (const QJsonObject &entry : json::objects(value)) {
            const std::optional<QString> channelId = json::optionalText(entry, u"channelId");
            const QJsonValue count = entry.value(u"count");
            // An entry without a text channelId, or with a count that is not a number, is skipped
            // outright and leaves any earlier value for that channel in place; a count of 0
            // instead removes it.
            if (!channelId || !count.isDouble())
                continue;
            if (const std::optional<int> n = positiveCount(count))
                counts.insert(*channelId, *n);
            else
                counts.remove(*channelId);
        }
        return counts;
    }
    if (!value.isObject())
        return counts;
    const QJsonObject object = value.toObject();
    if (object.contains(u"channelTagCounts"))
        return normaliseChannelTagCounts(object.value(u"channelTagCounts"));
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const std::optional<int> n = positiveCount(it.value()))
            counts.insert(it.key(), *n);
    }
    return counts;
}

int unreadCountFromReply(const QJsonValue &body)
{
    return json::integer(body.toObject().value(u"unreadCount"), 0);
}

} // namespace mirvane
