#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace mirvane {

// The codes one arriving link carries. Codes are trimmed; an empty code is missing.
struct LinkCodes {
    std::optional<QString> handoffCode;
    std::optional<QString> inviteCode;

    bool isEmpty() const { return !handoffCode && !inviteCode; }
};

// mirvane://auth?code=…&invite=… and mirvane://invite/<code>; scheme and host compare
// case-insensitively. Anything else (another host or scheme, not an address) yields nothing.
LinkCodes parseDeepLink(const QString &link);

// The first link of the list that yields a handoff or invite code.
LinkCodes firstActionableLink(const QStringList &links);

// Whether a command-line argument is meant as a deep link (scheme `mirvane:`).
bool looksLikeDeepLink(const QString &argument);

} // namespace mirvane
