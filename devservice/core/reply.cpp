/*
 * Builds Reply values: compact JSON bodies, body-less answers, raw bytes, and the shared {code,
 * message, metadata} error shape. The errors shorthands wrap that shape with fixed status codes
 * and texts.
 */
#include "core/reply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mirvane::devservice {

Reply Reply::json(const QJsonValue &value, int status)
{
    Reply reply;
    reply.status = status;
    // QJsonDocument holds only an array or an object. A bare scalar is therefore wrapped in a
    // one-element array and the brackets are cut off: true becomes [true], and mid(1).chopped(1)
    // leaves true.
    if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else
        reply.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return reply;
}

Reply Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    // Clearing the type marks a reply with no body, overriding the JSON default of the struct.
    reply.contentType.clear();
    return reply;
}

Reply Reply::error(int status, const QString &code, const QString &message,
                   const QJsonObject &metadata)
{
    // metadata is always written into the body, as an empty object when the caller passes none.
    return json(QJsonObject{{"code", code}, {"message", message}, {"metadata", metadata}}, status);
}

Reply Reply::bytes(const QByteArray &data, const QByteArray &contentType, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = data;
    reply.contentType = contentType;
    return reply;
}

namespace errors {

Reply badRequest(const QString &code, const QString &message, const QJsonObject &metadata)
{
    return Reply::error(400, code, message, metadata);
}

Reply unauthorized()
{
    return Reply::error(401, QStringLiteral("auth.authentication_required"),
                        QStringLiteral("Authentication is required."));
}

Reply forbidden(const QString &code)
{
    return Reply::error(403, code, QStringLiteral("You do not have permission for this action."));
}

Reply notFound(const QString &code, const QString &message)
{
    return Reply::error(404, code, message);
}

Reply conflict(const QString &code, const QString &message)
{
    return Reply::error(409, code, message);
}

Reply invalidBody()
{
    return Reply::error(400, QStringLiteral("request.invalid"),
                        QStringLiteral("The request body is not a valid JSON object."));
}

} // namespace errors
} // namespace mirvane::devservice
