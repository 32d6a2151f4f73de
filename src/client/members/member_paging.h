#pragma once
#include "client/state/member_list_groups.h"

#include <QList>
#include <QtGlobal>

// How much of the member directory the panel renders and when it asks for more.
namespace mirvane::memberPaging {

inline constexpr int firstRenderLimit = 120;
inline constexpr int renderStep = 80;
// Render or fetch more once the view is this close to its bottom.
inline constexpr qreal nearBottomDistance = 240;
// A list no taller than its view plus this fills itself without scrolling.
inline constexpr qreal fillSlack = 48;

// The limit when a server opens.
int openingLimit(int memberCount);
// The limit after the list changed: it follows a shrinking list, and a limit of 0 with
// members present starts again at the opening limit.
int followLimit(int limit, int memberCount);

enum class Step { None, RenderMore, FetchMore };
// What a request for more does now.
Step nextStep(int limit, int memberCount, bool hasNextPage, bool loading);
int renderMore(int limit, int memberCount);

// Groups in order until the limit is used up; the last group shown is cut, later ones left out.
QList<MemberListGroup> cutGroups(const QList<MemberListGroup> &groups, int limit);

// The button at the end of the list.
enum class Button { Hidden, Loading, Render, Fetch };
Button endButton(int limit, int memberCount, bool hasNextPage, bool loading);

bool nearBottom(qreal contentY, qreal viewHeight, qreal contentHeight);
bool fitsView(qreal contentHeight, qreal viewHeight);

} // namespace mirvane::memberPaging
