#pragma once
#include <QString>

class QWindow;

namespace mirvane::host {

// The top-level window with this label (object name), or null.
QWindow *findWindow(const QString &label);

// Unminimises, shows and focuses the window labelled "main"; nothing when there is none.
void showMainWindow();
void showWindow(QWindow *window);

bool isMinimised(const QWindow *window);
bool isMaximised(const QWindow *window);

} // namespace mirvane::host
