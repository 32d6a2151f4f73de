/*
 * Turns a failed HTTP reply into an ApiError, reading the service's error fields from a JSON body,
 * and builds the error used when no reply arrived at all.
 */
#include "client/api/rest_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace mirvane {

ApiError ApiError::fromReply(int status, const QByteArray &body)
{
    ApiError error;
    error.status = status;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // A body that fails to parse still yields an error that carries the status, with body
    // undefined and code, message and metadata absent.
    if (parseError.error != QJsonParseError::NoError)
        return error;
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        error.body = object;
        if (object.value(QLatin1String("code")).isString())
            error.code = object.value(QLatin1String("code")).toString();
        if (object.value(QLatin1String("message")).isString())
            error.message = object.value(QLatin1String("message")).toString();
        if (object.value(QLatin1String("metadata")).isObject())
            error.metadata = object.value(QLatin1String("metadata")).toObject();
    } else if (doc.isArray()) {
        error.body = doc.array();
    }
    return error;
}

ApiError ApiError::noReply() { return ApiError{}; }

} // namespace mirvane
