#include "client/api/api_call.h"

#include <QUrl>

namespace mirvane::apicall {

QString pathSegment(const QString &value)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    // Dot segments would be resolved away by URL normalisation.
    if (encoded == u"." || encoded == u"..")
        encoded.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encoded;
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

ApiRequest request(const char *method, QString path, std::optional<QJsonValue> body, QList<QueryItem> query)
{
    ApiRequest r;
    r.method = method;
    r.path = std::move(path);
    r.body = std::move(body);
    r.query = std::move(query);
    return r;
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

QCoro::Task<ApiOutcome> discardBody(QCoro::Task<ApiReply> call)
{
    ApiReply reply = co_await std::move(call);
    co_return ApiOutcome{std::move(reply.error)};
}

} // namespace mirvane::apicall
