#pragma once
#include <QObject>
#include <optional>

namespace mirvane {

// The main window as desktop notifications see it. The page is the client UI inside
// the window; the host side answers for the native window. A query that fails
// answers none (unknown); an operation that fails returns false.
class NotificationWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool pageFocused() const = 0;
    virtual bool pageVisible() const = 0;

    virtual std::optional<bool> isFocused() = 0;
    virtual std::optional<bool> isVisible() = 0;
    virtual std::optional<bool> isMinimized() = 0;

    virtual bool unminimize() = 0;
    virtual bool show() = 0;
    virtual bool setFocus() = 0;
    // Informational level: a hint, never a demand.
    virtual bool requestUserAttention() = 0;

signals:
    void pageFocusChanged(bool focused);
    void pageVisibilityChanged(bool visible);
    // The native window gained or lost focus.
    void windowFocusChanged(bool focused);
};

} // namespace mirvane
