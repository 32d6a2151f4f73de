#pragma once

#include <QDateTime>
#include <QString>

namespace mirvane::devservice {

QString newId();
QString isoTime(const QDateTime &time);
QString nowIso();
qint64 nowSeconds();
// Random bytes as base64url text without padding.
QString randomToken(int bytes = 32);

} // namespace mirvane::devservice
