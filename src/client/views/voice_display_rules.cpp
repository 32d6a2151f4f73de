/*
 * Pure functions that turn voice and hub connection state into display values: badges (lit bars,
 * tone, tooltip), an avatar colour chosen by hashing the user id, a first letter, a conversation's
 * place label and a stage card's state key. Nothing is shared between them apart from the constant
 * tone and separator strings. The badge functions check their inputs in a fixed order, and the
 * first matching case decides the result.
 */
#include "client/views/voice_display_rules.h"

#include "client/api/json_read.h"

#include <QJsonArray>
#include <array>
#include <cstdint>

namespace mirvane::voicedisplay {

namespace {
const QString live = QStringLiteral("live");
const QString neutral = QStringLiteral("neutral");
const QString offline = QStringLiteral("offline");
// Separator placed between a badge's label and its state in every tooltip.
const QString bullet = QStringLiteral(" \u2022 ");
} // namespace

QVariantMap ConnectionBadge::toVariant() const
{
    return {{QStringLiteral("bars"), bars}, {QStringLiteral("tone"), tone}, {QStringLiteral("text"), text}};
}

ConnectionBadge hubBadge(const QString &hubStatus, std::optional<int> latencyMs)
{
    const QString ping = QStringLiteral("Ping");
    // "connecting" is checked first; any status other than "connecting" or "connected", including
    // an empty one, falls through to the offline badge.
    if (hubStatus == QLatin1String("connecting"))
        return {0, neutral, ping + bullet + QStringLiteral("bağlanıyor")};
    if (hubStatus != QLatin1String("connected"))
        return {4, offline, ping + bullet + QStringLiteral("bağlantı yok")};
    // Connected but with no latency yet: three live bars and no milliseconds in the tooltip.
    if (!latencyMs)
        return {3, live, ping};
    const int ms = *latencyMs;
    // Thresholds in ms: 80 lights 4 bars, 150 fails the 140 check but passes 220 and lights 2, and
    // 300 lights 1.
    const int bars = ms <= 80 ? 4 : ms <= 140 ? 3 : ms <= 220 ? 2 : 1;
    return {bars, live, ping + bullet + QString::number(ms) + QStringLiteral(" ms")};
}

ConnectionBadge voiceBadge(const QString &scope, bool connecting, const QString &quality)
{
    const QString server = QStringLiteral("Ses sunucusu");
    // The empty scope is checked first, so not being in a session wins over a stale connecting
    // flag.
    if (scope.isEmpty())
        return {0, neutral, server + bullet + QStringLiteral("bağlı değil")};
    if (connecting)
        return {0, neutral, server + bullet + QStringLiteral("bağlanıyor")};
    // Only the "conversation" scope gets its own prefix; every other non-empty scope uses the
    // server label.
    const QString prefix = (scope == QLatin1String("conversation") ? QStringLiteral("Sesli sohbet") : server) + bullet;
    if (quality == QLatin1String("excellent"))
        return {4, live, prefix + QStringLiteral("çok iyi")};
    if (quality == QLatin1String("good"))
        return {3, live, prefix + QStringLiteral("iyi")};
    if (quality == QLatin1String("poor"))
        return {2, live, prefix + QStringLiteral("zayıf")};
    // A lost connection lights all four bars in the offline style.
    if (quality == QLatin1String("lost"))
        return {4, offline, prefix + QStringLiteral("bağlantı koptu")};
    // Any other quality string, including an empty one, gives one neutral bar with the measuring
    // text.
    return {1, neutral, prefix + QStringLiteral("ölçülüyor")};
}

QString avatarColor(const QString &userId)
{
    // The colour index is |h| modulo the six entries.
    static const std::array<const char *, 6> palette{"#4b8eff", "#5a78c9", "#3f567a", "#6f88c9", "#44629d", "#516ca8"};
    // h = c + ((h << 5) - h) with the shift done on h wrapped to 32 bits (wrapping too)
    // and the rest in full width: |h| stays far below 2^53, so 64 bits hold it exactly.
    std::int64_t h = 0;
    for (const QChar c : userId) {
        const auto wrapped = std::uint32_t(std::uint64_t(h));
        const auto shifted = std::int32_t(wrapped << 5);
        h = std::int64_t(c.unicode()) + (std::int64_t(shifted) - h);
    }
    // Negating h keeps the remainder, and so the palette index, non-negative.
    const std::int64_t magnitude = h < 0 ? -h : h;
    // Worked example for "ab": 'a' gives h = 97, then 'b' gives 98 + (97 << 5) - 97 = 3105, and
    // 3105 % 6 = 3, so palette entry 3 is chosen.
    return QString::fromLatin1(palette.at(std::size_t(magnitude % 6)));
}

QString initialOf(const QString &name)
{
    // A whitespace-only name counts as blank and gets "?".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Keep a surrogate pair together.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

QString conversationLabel(const QJsonObject &summary)
{
    // A non-blank name wins outright, and surrounding whitespace is trimmed.
    const QString name = json::text(summary, u"name").trimmed();
    if (!name.isEmpty())
        return name;
    QStringList names;
    // Members are taken in array order; displayName falls back to username, and members with
    // neither are skipped and do not count toward the three.
    for (const QJsonObject &member : json::objects(summary, u"members")) {
        QString label = json::text(member, u"displayName").trimmed();
        if (label.isEmpty())
            label = json::text(member, u"username").trimmed();
        if (!label.isEmpty())
            names << label;
        // Stops after three labels, so five named members give "A, B, C".
        if (names.size() == 3)
            break;
    }
    return names.isEmpty() ? QStringLiteral("Sesli sohbet") : names.join(QStringLiteral(", "));
}

CardState cardState(bool isSpeaking, bool isMuted, bool locallyMuted)
{
    // Speaking is shown only when neither kind of mute applies; after that, local mute takes
    // priority over the user's own mic-off state, then ready.
    if (isSpeaking && !isMuted && !locallyMuted)
        return {true, QStringLiteral("voice.view.stateSpeaking")};
    if (locallyMuted)
        return {false, QStringLiteral("voice.view.stateLocallyMuted")};
    if (isMuted)
        return {false, QStringLiteral("voice.view.stateMicOff")};
    return {false, QStringLiteral("voice.view.stateReady")};
}

} // namespace mirvane::voicedisplay
