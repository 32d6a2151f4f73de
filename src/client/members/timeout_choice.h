#pragma once
#include "client/api/server_api.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The timeout dialog's choices and what they send.
namespace mirvane::timeoutChoice {

// The presets in the dialog's order; "custom" asks for an end time.
QStringList presets();
QString presetLabelKey(const QString &preset);
inline const QString defaultPreset = QStringLiteral("60");

// The custom end field's first value: now + 60 minutes, local "yyyy-MM-ddTHH:mm".
QString initialCustomEnd(const QDateTime &now);

// The request for a preset or a custom end (local "yyyy-MM-ddTHH:mm"), or none when the
// input is invalid: a preset that is not a whole number above 0, a custom end that does
// not read as a time, or one that is not later than now.
std::optional<serverApi::MemberTimeout> read(const QString &preset, const QString &customEnd, const QString &reason,
                                             const QDateTime &now);

// The end the member's record shows at once after a successful request.
QDateTime endOf(const serverApi::MemberTimeout &timeout, const QDateTime &now);

} // namespace mirvane::timeoutChoice
