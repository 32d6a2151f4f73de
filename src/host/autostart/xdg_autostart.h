#pragma once
#include <QString>
#include <optional>

namespace mirvane {

// The login launch agent on freedesktop systems: an autostart entry
// <config home>/autostart/<app id>.desktop that starts the program with --hidden.
// Enabled means the entry exists; disabling removes it.
class XdgAutostart {
public:
    // configHome empty: the XDG config home (XDG_CONFIG_HOME, else ~/.config).
    XdgAutostart(QString appId, QString programPath, QString configHome = {});

    QString entryPath() const;
    // Nothing when the folder cannot be determined.
    std::optional<bool> isEnabled() const;
    // Writes the entry atomically (never a half-written file); false when it could not.
    bool enable() const;
    // True when no entry is left.
    bool disable() const;

    static QString entryText(const QString &programPath);

private:
    QString m_appId;
    QString m_programPath;
    QString m_configHome;
};

} // namespace mirvane
