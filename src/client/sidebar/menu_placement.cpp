#include "client/sidebar/menu_placement.h"

#include <algorithm>

namespace mirvane {

QPointF limitMenuPosition(QPointF pointer, QSizeF window, QSizeF menu)
{
    return {std::min(pointer.x(), window.width() - menu.width()), std::min(pointer.y(), window.height() - menu.height())};
}

QPointF clampMenuPosition(QPointF pointer, QSizeF window, QSizeF menu, qreal margin)
{
    // On a window smaller than the menu the low bound wins: the menu's start stays visible.
    const auto clampAxis = [margin](qreal value, qreal windowSize, qreal menuSize) {
        return std::max(margin, std::min(value, windowSize - menuSize - margin));
    };
    return {clampAxis(pointer.x(), window.width(), menu.width()), clampAxis(pointer.y(), window.height(), menu.height())};
}

bool submenuOpensLeft(qreal menuX, qreal menuWidth, qreal submenuWidth, qreal windowWidth, qreal margin)
{
    return menuX + menuWidth + submenuWidth > windowWidth - margin;
}

} // namespace mirvane
