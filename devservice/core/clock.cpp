/*
 * Identifiers, UTC timestamps and random tokens shared by the routes and sessions.
 */
#include "core/clock.h"

#include <QUuid>
#include <sodium.h>

namespace mirvane::devservice {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString isoTime(const QDateTime &time)
{
    // Always converted to UTC and written with milliseconds, whatever the input's time zone.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString nowIso()
{
    return isoTime(QDateTime::currentDateTimeUtc());
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    // libsodium's generator fills every byte of the uninitialized buffer.
    randombytes_buf(data.data(), size_t(data.size()));
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace mirvane::devservice
