#pragma once
#include <QtGlobal>

// Where the message list stands, in pixels of its scroll container.
namespace mirvane::scroll {

inline constexpr double nearTopPx = 100;
inline constexpr double atBottomPx = 120;

inline double distanceFromBottom(double scrollHeight, double scrollTop, double visibleHeight)
{
    return scrollHeight - scrollTop - visibleHeight;
}
inline bool isAtBottom(double scrollHeight, double scrollTop, double visibleHeight)
{
    return distanceFromBottom(scrollHeight, scrollTop, visibleHeight) < atBottomPx;
}
inline bool isNearTop(double scrollTop) { return scrollTop < nearTopPx; }

// After older messages were put above, the scroll top that keeps the message on screen
// where it was: the new content grew by (newHeight - rememberedHeight) above it.
inline double scrollTopAfterPrepend(double rememberedHeight, double newHeight, double scrollTop)
{
    return scrollTop + (newHeight - rememberedHeight);
}

// Whether a change of the message count should carry the view to the bottom: only
// when nothing is highlighted and the view was close to the bottom.
inline bool followsNewMessages(bool highlighted, double distanceFromBottom)
{
    return !highlighted && distanceFromBottom < atBottomPx;
}

} // namespace mirvane::scroll
