#pragma once
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace mirvane::voicedisplay {

// A four-bar connection badge: how many bars are lit, the style they are drawn in
// ("live", "neutral" or "offline": in the offline style every bar shows as offline)
// and the tooltip.
struct ConnectionBadge {
    int bars = 0;
    QString tone;
    QString text;

    QVariantMap toVariant() const;
    friend bool operator==(const ConnectionBadge &, const ConnectionBadge &) = default;
};

// The hub badge from the hub status and its last latency.
ConnectionBadge hubBadge(const QString &hubStatus, std::optional<int> latencyMs);
// The voice badge: scope empty when not in a session.
ConnectionBadge voiceBadge(const QString &scope, bool connecting, const QString &quality);

// Card background for a participant without an avatar, picked by a hash of the user id.
QString avatarColor(const QString &userId);
// The first letter of name, upper-cased ("?" for a blank name).
QString initialOf(const QString &name);

// A conversation's place label: its trimmed name, else its first three member names
// joined with ", ", else "Sesli sohbet".
QString conversationLabel(const QJsonObject &summary);

// The state key of a stage card, and whether it shows as speaking. Local mute never
// applies to the signed-in user.
struct CardState {
    bool speaking = false;
    QString stateKey;
};
CardState cardState(bool isSpeaking, bool isMuted, bool locallyMuted);

} // namespace mirvane::voicedisplay
