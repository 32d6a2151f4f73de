#pragma once
#include <QString>
#include <Qt>

namespace mirvane::pushtotalk {

inline constexpr const char *defaultShortcut = "Alt+Shift+V";

// What one key press does while a shortcut is being captured.
struct CaptureOutcome {
    enum Kind {
        Cancelled,         // Escape alone: capture ends
        NeedsPrimaryKey,   // a modifier on its own: capture goes on
        UnsupportedKey,    // no main key for it: capture goes on
        Captured,          // `shortcut` holds the text form: capture ends
    };
    Kind kind = Cancelled;
    QString shortcut;
    // The translation key of the message to show; empty for Captured.
    QString errorKey() const;
};

// The capture rules for one key press (`text` is the key's text, used only for the
// fallback of printable keys Qt has no code for).
CaptureOutcome captureKey(int key, Qt::KeyboardModifiers modifiers, const QString &text = {});

// The main-key text of a key ("A", "7", "F12", "Space", "PageUp", ...); empty when the key
// cannot be a global shortcut.
QString mainKeyText(int key, const QString &text = {});

// The shortcut as the settings show it: "Ctrl + Shift + F12" ("Cmd"/"Option" on macOS,
// when the platform name contains "mac"). Empty for an empty shortcut (the view shows
// the unassigned text then).
QString displayShortcut(const QString &shortcut, const QString &platformName);

// The platform name the display rule is given on this build.
QString currentPlatformName();

} // namespace mirvane::pushtotalk
