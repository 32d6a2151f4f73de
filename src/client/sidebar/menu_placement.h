#pragma once
#include <QPointF>
#include <QSizeF>

// Where the sidebar's pop-up menus open: at the pointer, kept inside the window.
namespace mirvane {

// The item and insert menus: the pointer limited to (window − menu) on each axis.
QPointF limitMenuPosition(QPointF pointer, QSizeF window, QSizeF menu);
// The voice occupant menu: the pointer kept `margin` away from every window edge.
QPointF clampMenuPosition(QPointF pointer, QSizeF window, QSizeF menu, qreal margin);
// Whether a submenu beside a menu at x opens to the left (it would pass the right margin).
bool submenuOpensLeft(qreal menuX, qreal menuWidth, qreal submenuWidth, qreal windowWidth, qreal margin);

} // namespace mirvane
