/*
 * Turns an invite's expiry text into a translation key with its numbers, counting the whole
 * minutes left from the given now.
 */
#include "client/admin/invite_lifetime.h"

#include "client/i18n/formatting.h"

namespace mirvane::inviteLifetime {

Text describe(const QString &expiresAt, const QDateTime &now)
{
    if (expiresAt.trimmed().isEmpty())
        return {QStringLiteral("serverSettings.invites.lifetimeUnlimited"), {}};
    const auto end = i18n::parseDateValue(expiresAt);
    // Text that does not parse counts as expired, the same as a past end.
    if (!end || *end <= now)
        return {QStringLiteral("serverSettings.invites.lifetimeExpired"), {}};
    const qint64 remainingMs = now.msecsTo(*end);
    // Rounded up: 61 seconds left is 2 minutes. For 90,061,000 ms (1 d 1 h 1 min 1 s), minutesLeft
    // is 1502, so days 1, hours 1, minutes 2, and the days branch shows only days and hours.
    const qint64 minutesLeft = (remainingMs + 59999) / 60000;
    const qint64 days = minutesLeft / 1440;
    const qint64 hours = (minutesLeft % 1440) / 60;
    const qint64 minutes = minutesLeft % 60;
    if (days > 0)
        return {QStringLiteral("serverSettings.invites.lifetimeDaysHours"),
                {{QStringLiteral("days"), days}, {QStringLiteral("hours"), hours}}};
    if (hours > 0)
        return {QStringLiteral("serverSettings.invites.lifetimeHoursMinutes"),
                {{QStringLiteral("hours"), hours}, {QStringLiteral("minutes"), minutes}}};
    return {QStringLiteral("serverSettings.invites.lifetimeMinutes"), {{QStringLiteral("minutes"), minutes}}};
}

} // namespace mirvane::inviteLifetime
