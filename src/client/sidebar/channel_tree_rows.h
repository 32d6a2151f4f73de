#pragma once
#include "client/state/store_types.h"

#include <QSet>
#include <QMap>

// The channel sidebar as a flat list of rows, worked out from the stores: slots (drop
// places), category headers, channel rows and voice occupant lines, in display order.
// Each row is a record with a unique `id` and a `kind`, so a RecordListModel can show it.
namespace mirvane {

struct ChannelTreeInputs {
    RecordList categories;
    RecordList channels;
    RecordList members;
    QSet<QString> collapsedCategoryIds;
    QString activeChannelId;
    CountMap unreadCounts;
    QMap<QString, int> tagCounts;
    // The voice channel of this server the user is connected to, or empty.
    QString connectedChannelId;
    bool deafened = false;
    RecordList liveParticipants;
    RecordListMap channelParticipants;
    QSet<QString> localMutedUserIds;
    QSet<QString> sharingUserIds;
    QString selfUserId;
    QString selfAvatarUrl;
    QString movingUserId;
};

// Speaking, unmuted and not locally muted occupants first; the rest keep their order.
RecordList orderVoiceOccupants(const RecordList &occupants, const QSet<QString> &localMutedUserIds);

// A mention count as shown: the number, "99+" above 99, empty at 0.
QString mentionBadgeText(int count);

RecordList buildChannelTreeRows(const ChannelTreeInputs &inputs);

} // namespace mirvane
