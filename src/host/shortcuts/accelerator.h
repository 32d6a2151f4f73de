#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace mirvane::host {

// A shortcut in the client's text form ("CommandOrControl+Alt+Shift+F12"): modifiers
// joined with "+" before one main key.
struct Accelerator {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    QString key; // "A".."Z", "0".."9", "F1".."F24", "Space", "Up", ..., "PageDown"

    // Nullopt for text that is not a shortcut this host can take.
    static std::optional<Accelerator> parse(const QString &text);

    // The X keysym of the main key.
    std::uint32_t keysym() const;
    // The trigger in the freedesktop shortcut form the desktop portal takes ("CTRL+SHIFT+F12").
    QString portalTrigger() const;
};

} // namespace mirvane::host
