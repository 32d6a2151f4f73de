/*
 * Paging arithmetic for the member panel. The render limit grows by renderStep up to the loaded
 * member count, and only once every loaded member is rendered does a request fetch another page.
 * nextStep and endButton check in the same order, so the button matches what a request would do.
 */
#include "client/members/member_paging.h"

#include <algorithm>

namespace mirvane::memberPaging {

int openingLimit(int memberCount) { return std::min(memberCount, firstRenderLimit); }

int followLimit(int limit, int memberCount)
{
    // Example: limit 0 with 300 members gives 120; limit 200 after the list shrank to 150 gives
    // 150.
    if (limit == 0 && memberCount > 0)
        return openingLimit(memberCount);
    return std::min(limit, memberCount);
}

Step nextStep(int limit, int memberCount, bool hasNextPage, bool loading)
{
    if (loading)
        return Step::None;
    if (limit < memberCount)
        return Step::RenderMore;
    return hasNextPage ? Step::FetchMore : Step::None;
}

int renderMore(int limit, int memberCount) { return std::min(limit + renderStep, memberCount); }

QList<MemberListGroup> cutGroups(const QList<MemberListGroup> &groups, int limit)
{
    QList<MemberListGroup> shown;
    int left = limit;
    for (const MemberListGroup &group : groups) {
        if (left <= 0)
            break;
        MemberListGroup part = group;
        // Example: limit 5 over groups of 3 and 4 keeps the first whole, cuts the second to 2 and
        // drops any third.
        if (part.members.size() > left)
            part.members = part.members.mid(0, left);
        left -= int(part.members.size());
        shown << part;
    }
    return shown;
}

Button endButton(int limit, int memberCount, bool hasNextPage, bool loading)
{
    if (loading)
        return Button::Loading;
    if (limit < memberCount)
        return Button::Render;
    return hasNextPage ? Button::Fetch : Button::Hidden;
}

bool nearBottom(qreal contentY, qreal viewHeight, qreal contentHeight)
{
    // Example: contentY 500, view 400, content 1100 leaves 200 below, within 240, so this is true.
    return contentHeight - (contentY + viewHeight) <= nearBottomDistance;
}

bool fitsView(qreal contentHeight, qreal viewHeight) { return contentHeight <= viewHeight + fillSlack; }

} // namespace mirvane::memberPaging
