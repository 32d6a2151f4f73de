/*
 * Declares the Reply value that handlers return and the server writes out. Factories cover JSON,
 * empty, raw and error bodies, and the errors namespace holds shorthands for common failures.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace mirvane::devservice {

// One HTTP answer, built by handlers and written by the server.
struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Extra response headers as name/value pairs; a list lets one name appear more than once.
    QList<QPair<QByteArray, QByteArray>> headers;

    static Reply json(const QJsonValue &value, int status = 200);
    static Reply empty(int status = 204);
    static Reply error(int status, const QString &code, const QString &message,
                       const QJsonObject &metadata = {});
    static Reply bytes(const QByteArray &data, const QByteArray &contentType, int status = 200);

    // Any 4xx or 5xx status counts as an error, whatever the body holds.
    bool isError() const { return status >= 400; }
};

// Shorthands for the failures every area shares.
namespace errors {
Reply badRequest(const QString &code, const QString &message, const QJsonObject &metadata = {});
Reply unauthorized();
Reply forbidden(const QString &code = QStringLiteral("messages.operation_forbidden"));
Reply notFound(const QString &code, const QString &message);
Reply conflict(const QString &code, const QString &message);
Reply invalidBody();
} // namespace errors

} // namespace mirvane::devservice
