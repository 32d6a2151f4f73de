#pragma once
#include "client/api/server_api.h"
#include "client/state/store_types.h"

#include <optional>

// The order of a server's categories and channels and how a move rewrites it. Categories
// and uncategorised channels share one position space at the top level; a category's
// channels have their own. Ties in `position` go by the collator order of the ids.
namespace mirvane {

struct LayoutItem {
    enum class Kind { Category, Channel };
    Kind kind = Kind::Channel;
    QString id;
    friend bool operator==(const LayoutItem &, const LayoutItem &) = default;
};

// A slot of the list as displayed: top level when categoryId is empty, else inside that
// category. Slot 0 is before the first item, slot n after item n-1.
struct LayoutSlot {
    QString categoryId;
    int index = 0;
    bool topLevel() const { return categoryId.isEmpty(); }
    friend bool operator==(const LayoutSlot &, const LayoutSlot &) = default;
};

struct ChannelLayoutLists {
    RecordList categories;
    RecordList channels;
};

// Records sorted by `position`, then id.
RecordList sortedByPosition(RecordList records);
// Categories and uncategorised channels merged into one order.
QList<LayoutItem> topLevelOrder(const RecordList &categories, const RecordList &channels);
// The channels of one category in order.
RecordList channelsOfCategory(const RecordList &channels, const QString &categoryId);

// The lists after moving `item` into `slot`, every position renumbered from 0 in each
// list; nothing when the item is unknown, the category is unknown or a category would nest.
std::optional<ChannelLayoutLists> computeChannelLayout(const RecordList &categories, const RecordList &channels,
                                                       const LayoutItem &item, const LayoutSlot &slot);

// The slot that moves `item` one place up (delta -1) or down (+1) in its own list, as the
// keyboard alternative to dragging; nothing at either end. A channel at the edge of a
// category leaves it for the top level next to the category.
std::optional<LayoutSlot> neighbourSlot(const RecordList &categories, const RecordList &channels,
                                        const LayoutItem &item, int delta);

// What a layout save sends: every category and every channel with its place.
serverApi::ChannelLayout channelLayoutOf(const ChannelLayoutLists &lists);

} // namespace mirvane
