#pragma once
// Request building shared by the catalogue groups (not for callers of the catalogue).
#include "client/api/api_types.h"
#include "client/api/rest_transport.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <utility>

namespace mirvane::apicall {

// One path segment, percent-encoded so that any text (an invite code is free text)
// stays inside its segment: "/", "?", "#" and "%" cannot reach the path structure.
QString pathSegment(const QString &value);

// `pattern` with each "{name}" replaced, in order, by the next parameter as a path segment.
QString path(QStringView pattern, std::initializer_list<QString> parameters = {});


// JSON null for an absent value (members sent "or null").
QJsonValue orNull(const std::optional<QString> &value);
// The trimmed text, or JSON null when that is empty.
QJsonValue trimmedOrNull(const QString &value);

// The body of every upload-session request.
QJsonObject uploadFileBody(const UploadFile &file);

// Sends one request and yields its reply body. A path with an empty, "." or ".."
// segment (a parameter that names nothing) is not sent: it fails as a 404 would.
ReplyTask call(RestTransport &rest, const char *method, QString path, std::optional<QJsonValue> body = std::nullopt,
               QList<QueryItem> query = {});
// Sends one request and discards its reply body.
OutcomeTask callDiscarding(RestTransport &rest, const char *method, QString path,
                           std::optional<QJsonValue> body = std::nullopt);
OutcomeTask discardBody(ReplyTask call);

template <typename Convert>
auto convertBody(QCoro::Task<ApiReply> call, Convert convert)
    -> QCoro::Task<ApiResult<decltype(convert(QJsonValue()))>>
{
    using Value = decltype(convert(QJsonValue()));
    ApiReply reply = co_await std::move(call);
    if (!reply.ok())
        co_return ApiResult<Value>{Value{}, std::move(reply.error)};
    co_return ApiResult<Value>{convert(reply.body), std::nullopt};
}

} // namespace mirvane::apicall
