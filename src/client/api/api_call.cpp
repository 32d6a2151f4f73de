#include "client/api/api_call.h"

#include <QUrl>

namespace mirvane::apicall {

namespace {

// Empty, "." and ".." segments cannot be sent as they are: URL normalisation
// (ours or the service's) would resolve them into another path, and percent-
// encoding does not help since "%2E" is decoded back to ".".
bool hasUnaddressableSegment(const QString &path)
{
    const QList<QStringView> segments = QStringView(path).split(u'/');
    for (qsizetype i = 1; i < segments.size(); ++i) {
        if (segments[i].isEmpty() || segments[i] == u"." || segments[i] == u"..")
            return true;
    }
    return false;
}

// What the service answers for a resource that cannot exist, without asking it.
ReplyTask notFound()
{
    co_return ApiReply::failure(ApiError::fromReply(404, QByteArray()));
}

} // namespace

QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString path(QStringView pattern, std::initializer_list<QString> parameters)
{
    QString out;
    out.reserve(pattern.size() + 64);
    auto next = parameters.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'{') {
            out.append(pattern[i]);
            continue;
        }
        const qsizetype close = pattern.indexOf(u'}', i);
        Q_ASSERT(close > i && next != parameters.end());
        if (close < 0)
            break;
        if (next != parameters.end())
            out.append(pathSegment(*next++));
        i = close;
    }
    Q_ASSERT(next == parameters.end());
    return out;
}

ReplyTask call(RestTransport &rest, const char *method, QString path, std::optional<QJsonValue> body,
               QList<QueryItem> query)
{
    if (hasUnaddressableSegment(path))
        return notFound();
    ApiRequest request;
    request.method = method;
    request.path = std::move(path);
    request.body = std::move(body);
    // Absent parameters never reach the query string.
    query.removeIf([](const QueryItem &item) { return !item.value.has_value(); });
    request.query = std::move(query);
    return rest.send(std::move(request));
}

OutcomeTask callDiscarding(RestTransport &rest, const char *method, QString path, std::optional<QJsonValue> body)
{
    return discardBody(call(rest, method, std::move(path), std::move(body)));
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue trimmedOrNull(const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

QJsonObject uploadFileBody(const UploadFile &file)
{
    return QJsonObject{{QStringLiteral("fileName"), file.fileName},
                       {QStringLiteral("contentType"), file.contentType},
                       {QStringLiteral("size"), static_cast<double>(file.size)}};
}

OutcomeTask discardBody(ReplyTask call)
{
    ApiReply reply = co_await std::move(call);
    co_return ApiOutcome{std::move(reply.error)};
}

} // namespace mirvane::apicall
