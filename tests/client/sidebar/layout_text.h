#pragma once
// A server's channel order as text, "a K(k1 k2) b L(l1)": top-level items in order, each
// category followed by its channels in parentheses.
#include "client/api/json_read.h"
#include "client/sidebar/channel_layout.h"

#include <QStringList>

namespace mirvane::test {

inline QString describeLayout(const RecordList &categories, const RecordList &channels)
{
    QStringList parts;
    for (const LayoutItem &item : topLevelOrder(categories, channels)) {
        if (item.kind == LayoutItem::Kind::Channel) {
            parts << item.id;
            continue;
        }
        QStringList inside;
        for (const QJsonObject &c : channelsOfCategory(channels, item.id))
            inside << recordId(c);
        parts << item.id + QStringLiteral("(") + inside.join(u' ') + QStringLiteral(")");
    }
    return parts.join(u' ');
}

} // namespace mirvane::test
