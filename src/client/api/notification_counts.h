#pragma once
#include <QJsonValue>
#include <QMap>
#include <QString>

namespace mirvane {

// Unread mentions per text channel; only counts above 0 are kept.
using ChannelTagCounts = QMap<QString, int>;

// Accepts a list of {channelId, count}, an object holding `channelTagCounts`, or an
// object mapping channel ids to counts; anything else is empty.
ChannelTagCounts normaliseChannelTagCounts(const QJsonValue &value);

// {unreadCount} of the unread-count reply; anything that is not a number counts as 0.
int unreadCountFromReply(const QJsonValue &body);

} // namespace mirvane
