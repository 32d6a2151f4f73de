#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// How long an invite still lasts, as the invites list and dialog say it.
namespace mirvane::inviteLifetime {

struct Text {
    QString key;
    QVariantMap params;
};

// No end: unlimited; an end at or before now: expired; else the remaining minutes
// (rounded up) as days and hours, hours and minutes, or minutes.
Text describe(const QString &expiresAt, const QDateTime &now);

} // namespace mirvane::inviteLifetime
