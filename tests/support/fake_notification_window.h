#pragma once
// A main window whose answers the test sets and whose operations it records.
#include "client/notifications/notification_window.h"

#include <QStringList>

namespace mirvane::test {

class FakeNotificationWindow final : public NotificationWindow {
public:
    bool focusedPage = true;
    bool visiblePage = true;
    std::optional<bool> focused = true;
    std::optional<bool> visible = true;
    std::optional<bool> minimized = false;
    QStringList operations;

    bool pageFocused() const override { return focusedPage; }
    bool pageVisible() const override { return visiblePage; }
    std::optional<bool> isFocused() override { return focused; }
    std::optional<bool> isVisible() override { return visible; }
    std::optional<bool> isMinimized() override { return minimized; }

    bool unminimize() override { return record(QStringLiteral("unminimize")); }
    bool show() override { return record(QStringLiteral("show")); }
    bool setFocus() override { return record(QStringLiteral("setFocus")); }
    bool requestUserAttention() override { return record(QStringLiteral("requestUserAttention")); }

    // The window as the user leaves it when closing it to the tray.
    void hideToTray()
    {
        visible = false;
        focused = false;
        emit windowFocusChanged(false);
        emit pageVisibilityChanged(false);
    }

private:
    bool record(const QString &operation)
    {
        operations << operation;
        return true;
    }
};

} // namespace mirvane::test
