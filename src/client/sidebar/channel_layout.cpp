/*
 * Orders a server's sidebar and computes moves within it. Records are sorted by position with a
 * collator tie-break, and categories and uncategorised channels are merged into one top-level
 * order. computeChannelLayout takes the item out of its list, inserts it at the slot, then
 * renumbers every list from 0 into copies of the records. neighbourSlot turns a one-step keyboard
 * move into the slot form that computeChannelLayout expects. channelLayoutOf flattens the result
 * into the save request.
 */
#include "client/sidebar/channel_layout.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"

#include <algorithm>
#include <numeric>

namespace mirvane {
namespace {

// Positions may be as large as 2^53 - 1 (a new item not placed yet): read them as doubles.
double positionOf(const QJsonObject &record)
{
    return json::number(record, u"position");
}

bool placedBefore(const QJsonObject &a, const QJsonObject &b)
{
    const double pa = positionOf(a), pb = positionOf(b);
    if (pa != pb)
        return pa < pb;
    // Equal positions fall back to the collator order of ids; only records with identical position
    // and id keep their input order.
    return i18n::compareText(recordId(a), recordId(b)) < 0;
}

QString categoryOf(const QJsonObject &channel)
{
    return json::text(channel, u"categoryId");
}

} // namespace

RecordList sortedByPosition(RecordList records)
{
    std::stable_sort(records.begin(), records.end(), placedBefore);
    return records;
}

QList<LayoutItem> topLevelOrder(const RecordList &categories, const RecordList &channels)
{
    // Categories go first, so an index below categories.size() marks a category; sorting indices
    // rather than records keeps that link. Channels with any categoryId, known or not, are left
    // out.
    RecordList merged;
    QList<LayoutItem::Kind> kinds;
    for (const QJsonObject &category : categories)
        merged << category;
    for (const QJsonObject &channel : channels)
        if (categoryOf(channel).isEmpty())
            merged << channel;
    QList<int> order(merged.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return placedBefore(merged[a], merged[b]); });
    QList<LayoutItem> items;
    items.reserve(order.size());
    for (int index : order)
        items << LayoutItem{index < categories.size() ? LayoutItem::Kind::Category : LayoutItem::Kind::Channel,
                            recordId(merged[index])};
    return items;
}

RecordList channelsOfCategory(const RecordList &channels, const QString &categoryId)
{
    RecordList inside;
    for (const QJsonObject &channel : channels)
        if (categoryOf(channel) == categoryId)
            inside << channel;
    return sortedByPosition(inside);
}

std::optional<ChannelLayoutLists> computeChannelLayout(const RecordList &categories, const RecordList &channels,
                                                       const LayoutItem &item, const LayoutSlot &slot)
{
    QList<LayoutItem> top = topLevelOrder(categories, channels);
    QHash<QString, QStringList> inCategory;
    for (const QJsonObject &category : categories) {
        QStringList ids;
        for (const QJsonObject &channel : channelsOfCategory(channels, recordId(category)))
            ids << recordId(channel);
        inCategory.insert(recordId(category), ids);
    }

    // Take the item out, remembering where from.
    QString sourceCategory; // empty: the top level
    int oldIndex = -1;
    // A channel is looked for inside the categories first. A channel not found there, or a
    // category, must be in the top level, else the move is refused. A channel whose categoryId
    // names no listed category is in neither list and so yields nothing.
    if (item.kind == LayoutItem::Kind::Channel) {
        for (auto it = inCategory.begin(); it != inCategory.end() && oldIndex < 0; ++it) {
            oldIndex = int(it->indexOf(item.id));
            if (oldIndex >= 0) {
                sourceCategory = it.key();
                it->removeAt(oldIndex);
            }
        }
    }
    if (oldIndex < 0) {
        oldIndex = int(top.indexOf(item));
        if (oldIndex < 0)
            return std::nullopt;
        top.removeAt(oldIndex);
    }

    // Slot indices count the item while it is still in place, so within the same list a later slot
    // drops by one after removal. Example: in [A,B,C,D], moving B (oldIndex 1) to slot 3 gives
    // index 2 in [A,C,D], so the result is [A,C,B,D]. Out-of-range slots are clamped.
    const auto insertionIndex = [&](bool sameList, qsizetype length) {
        int index = slot.index;
        if (sameList && oldIndex < index)
            --index;
        return int(std::clamp<qsizetype>(index, 0, length));
    };
    if (slot.topLevel()) {
        top.insert(insertionIndex(sourceCategory.isEmpty(), top.size()), item);
    } else {
        // A category cannot be placed inside a category, and the target category must exist.
        if (item.kind == LayoutItem::Kind::Category || !inCategory.contains(slot.categoryId))
            return std::nullopt;
        QStringList &target = inCategory[slot.categoryId];
        target.insert(insertionIndex(sourceCategory == slot.categoryId, target.size()), item.id);
    }

    // Renumber every list from 0.
    QHash<QString, QPair<QJsonValue, int>> channelPlaces; // id -> (categoryId or null, position)
    QHash<QString, int> categoryPlaces;
    // Top-level channels get a null categoryId, which takes a channel out of its category when it
    // is dropped at the top level.
    for (int i = 0; i < top.size(); ++i) {
        if (top[i].kind == LayoutItem::Kind::Category)
            categoryPlaces.insert(top[i].id, i);
        else
            channelPlaces.insert(top[i].id, {QJsonValue::Null, i});
    }
    for (auto it = inCategory.cbegin(); it != inCategory.cend(); ++it)
        for (int i = 0; i < it->size(); ++i)
            channelPlaces.insert(it->at(i), {it.key(), i});

    // Records are copied, and only position (plus categoryId for channels) is rewritten; records
    // not reached by any list keep their old values.
    ChannelLayoutLists result{categories, channels};
    for (QJsonObject &category : result.categories)
        if (auto place = categoryPlaces.constFind(recordId(category)); place != categoryPlaces.cend())
            category.insert(QStringLiteral("position"), *place);
    for (QJsonObject &channel : result.channels)
        if (auto place = channelPlaces.constFind(recordId(channel)); place != channelPlaces.cend()) {
            channel.insert(QStringLiteral("categoryId"), place->first);
            channel.insert(QStringLiteral("position"), place->second);
        }
    return result;
}

std::optional<LayoutSlot> neighbourSlot(const RecordList &categories, const RecordList &channels,
                                        const LayoutItem &item, int delta)
{
    const QList<LayoutItem> top = topLevelOrder(categories, channels);
    if (item.kind == LayoutItem::Kind::Channel) {
        const QJsonObject *record = nullptr;
        for (const QJsonObject &channel : channels)
            if (recordId(channel) == item.id)
                record = &channel;
        if (!record)
            return std::nullopt;
        const QString categoryId = categoryOf(*record);
        const bool knownCategory = std::any_of(categories.cbegin(), categories.cend(), [&](const QJsonObject &c) {
            return recordId(c) == categoryId;
        });
        // Only a channel in a listed category moves inside it; every other item moves through the
        // top-level order below.
        if (!categoryId.isEmpty() && knownCategory) {
            const RecordList siblings = channelsOfCategory(channels, categoryId);
            int index = 0;
            while (index < siblings.size() && recordId(siblings[index]) != item.id)
                ++index;
            const int wanted = index + delta;
            // Moving down returns wanted + 1 because the slot still counts the item itself.
            // Example: with siblings [A,B,C], moving B down gives wanted 2 and slot 3, which
            // becomes index 2 after B is removed, giving [A,C,B].
            if (wanted >= 0 && wanted < siblings.size())
                return LayoutSlot{categoryId, delta > 0 ? wanted + 1 : wanted};
            // Off the edge of its category: beside the category at the top level.
            const int categoryIndex = int(top.indexOf(LayoutItem{LayoutItem::Kind::Category, categoryId}));
            // Going up, the slot is the category's own index, placing the channel just before the
            // category; going down, it lands just after it.
            return LayoutSlot{{}, delta > 0 ? categoryIndex + 1 : categoryIndex};
        }
    }
    const int index = int(top.indexOf(item));
    if (index < 0)
        return std::nullopt;
    const int wanted = index + delta;
    // At either end of the top level there is no move.
    if (wanted < 0 || wanted >= top.size())
        return std::nullopt;
    return LayoutSlot{{}, delta > 0 ? wanted + 1 : wanted};
}

serverApi::ChannelLayout channelLayoutOf(const ChannelLayoutLists &lists)
{
    serverApi::ChannelLayout layout;
    for (const QJsonObject &category : lists.categories)
        layout.categories << serverApi::CategoryPlacement{recordId(category), json::integer(category, u"position")};
    for (const QJsonObject &channel : lists.channels) {
        const QString categoryId = categoryOf(channel);
        // An empty categoryId is sent as no category.
        layout.channels << serverApi::ChannelPlacement{recordId(channel),
                                            categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId),
                                            json::integer(channel, u"position")};
    }
    return layout;
}

} // namespace mirvane
