/*
 * Turns the timeout dialog's choice into a member timeout request and predicts the end that
 * request gives. Presets are minute counts held as text, plus "custom". read parses a preset into
 * durationMinutes, or a custom local end into untilUtc. endOf turns either form back into an end
 * time, measured from the same now.
 */
#include "client/members/timeout_choice.h"

#include <QTimeZone>

namespace mirvane::timeoutChoice {

namespace {
// Minute precision with no zone, so parsed values are taken as local time, the same form
// initialCustomEnd writes.
const QString customFormat = QStringLiteral("yyyy-MM-ddTHH:mm");
}

QStringList presets()
{
    return {QStringLiteral("30"),   QStringLiteral("60"),    QStringLiteral("360"),   QStringLiteral("1440"),
            QStringLiteral("4320"), QStringLiteral("10080"), QStringLiteral("custom")};
}

QString presetLabelKey(const QString &preset)
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("30"), QStringLiteral("moderation.timeoutPreset.30m")},
        {QStringLiteral("60"), QStringLiteral("moderation.timeoutPreset.1h")},
        {QStringLiteral("360"), QStringLiteral("moderation.timeoutPreset.6h")},
        {QStringLiteral("1440"), QStringLiteral("moderation.timeoutPreset.24h")},
        {QStringLiteral("4320"), QStringLiteral("moderation.timeoutPreset.3d")},
        {QStringLiteral("10080"), QStringLiteral("moderation.timeoutPreset.7d")},
        {QStringLiteral("custom"), QStringLiteral("moderation.timeoutPreset.custom")}};
    // An unknown preset gives an empty key, because value() returns a default QString.
    return keys.value(preset);
}

QString initialCustomEnd(const QDateTime &now) { return now.toLocalTime().addSecs(60 * 60).toString(customFormat); }

std::optional<serverApi::MemberTimeout> read(const QString &preset, const QString &customEnd, const QString &reason,
                                             const QDateTime &now)
{
    serverApi::MemberTimeout timeout;
    timeout.reason = reason.trimmed();
    if (preset == QLatin1String("custom")) {
        const QDateTime end = QDateTime::fromString(customEnd.trimmed(), customFormat);
        // An unparsable text gives an invalid time, and an end equal to now counts as not later,
        // so both are refused.
        if (!end.isValid() || end <= now)
            return std::nullopt;
        timeout.untilUtc = end.toUTC().toString(Qt::ISODateWithMs);
        return timeout;
    }
    bool ok = false;
    // toInt fails on "custom" and on fractions such as "1.5". "0" and "-30" parse but are refused
    // below.
    const int minutes = preset.toInt(&ok);
    if (!ok || minutes <= 0)
        return std::nullopt;
    timeout.durationMinutes = minutes;
    return timeout;
}

QDateTime endOf(const serverApi::MemberTimeout &timeout, const QDateTime &now)
{
    // A custom end is read back from the ISO text that read stored.
    if (timeout.untilUtc)
        return QDateTime::fromString(*timeout.untilUtc, Qt::ISODateWithMs);
    // A preset ends minutes × 60 seconds after now; for example, 1440 gives now + 86400 s. The
    // qint64 cast keeps that product out of int range limits. With neither field set, the end is
    // now.
    return now.addSecs(qint64(timeout.durationMinutes.value_or(0)) * 60);
}

} // namespace mirvane::timeoutChoice
