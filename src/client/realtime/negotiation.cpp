/*
 * Turns a hub address into the negotiate address, reads the JSON reply to that request, decides
 * whether a redirect in the reply may be followed, and turns a hub address into the WebSocket
 * address with its `id` and `access_token` query items. A parsed reply carries exactly one of
 * three outcomes, checked in this order: a refusal (`error`), a redirect (`url` plus an optional
 * token), or a connection token plus whether text WebSockets are offered. The functions keep no
 * state of their own. Every query item is added through one helper.
 */
#include "client/realtime/negotiation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mirvane::hub {

namespace {

// Appends to the query that is already encoded rather than rebuilding it, so existing items keep
// their encoding. Only the value is percent-encoded, and the name is used as given. Example: query
// "a=1" with id "x+y" becomes "a=1&id=x%2By", where a bare '+' would be read back as a space.
void addQueryItem(QUrl &url, const QString &name, const QString &value)
{
    // Encoded by hand: QUrlQuery leaves '+' alone, which servers read as a space.
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    query += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    url.setQuery(query, QUrl::StrictMode);
}

bool offersWebSockets(const QJsonArray &transports)
{
    // Entries that are not objects read as empty objects and are skipped. The first WebSockets
    // entry that accepts Text decides the result.
    for (const QJsonValue &entry : transports) {
        const QJsonObject transport = entry.toObject();
        if (transport.value(QLatin1String("transport")).toString() != QLatin1String("WebSockets"))
            continue;
        const QJsonArray formats = transport.value(QLatin1String("transferFormats")).toArray();
        // Servers that list no formats are taken to mean "any".
        if (formats.isEmpty() || formats.contains(QStringLiteral("Text")))
            return true;
    }
    return false;
}

} // namespace

QUrl negotiateUrl(const QUrl &hubUrl)
{
    QUrl url = hubUrl;
    QString path = url.path();
    // "/hub" and "/hub/" both become "/hub/negotiate", never "/hubnegotiate".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("negotiate"));
    addQueryItem(url, QStringLiteral("negotiateVersion"), QStringLiteral("1"));
    return url;
}

std::optional<NegotiateReply> parseNegotiateReply(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Both malformed JSON and a JSON array or scalar count as unreadable.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    NegotiateReply reply;
    const QJsonValue error = object.value(QLatin1String("error"));
    // A string `error` wins over any redirect or token in the same reply. An `error` that is not a
    // string, such as null, is ignored.
    if (error.isString()) {
        reply.error = error.toString();
        return reply;
    }
    const QJsonValue redirect = object.value(QLatin1String("url"));
    if (redirect.isString()) {
        const QUrl url(redirect.toString(), QUrl::StrictMode);
        const QString scheme = url.scheme();
        // A bad redirect fails the whole parse instead of becoming a reply the caller might
        // follow.
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return std::nullopt;
        reply.redirectUrl = url;
        const QJsonValue token = object.value(QLatin1String("accessToken"));
        if (token.isString())
            reply.redirectAccessToken = token.toString();
        return reply;
    }
    // Version 1 separates the private connection token from the public id.
    const int version = object.value(QLatin1String("negotiateVersion")).toInt(0);
    reply.connectionToken = object.value(version >= 1 ? QLatin1String("connectionToken")
                                                      : QLatin1String("connectionId")).toString();
    reply.webSockets = offersWebSockets(object.value(QLatin1String("availableTransports")).toArray());
    return reply;
}

std::optional<QString> redirectRefusal(const QUrl &from, const NegotiateReply &redirect)
{
    if (!redirect.redirectUrl)
        return std::nullopt;
    const QUrl &to = *redirect.redirectUrl;
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    // Scheme comparison ignores case, so "HTTPS" leaving for "http" is refused too.
    if (fromScheme == QLatin1String("https") && toScheme != QLatin1String("https"))
        return QStringLiteral("the redirect leaves https");
    const auto defaultPort = [](const QString &scheme) { return scheme == QLatin1String("https") ? 443 : 80; };
    const bool sameOrigin = fromScheme == toScheme &&
                            from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
                            from.port(defaultPort(fromScheme)) == to.port(defaultPort(toScheme));
    if (!sameOrigin && !redirect.redirectAccessToken)
        return QStringLiteral("the redirect would carry the access token to another host");
    return std::nullopt;
}

QUrl webSocketUrl(const QUrl &hubUrl, const QString &connectionToken, const QString &accessToken)
{
    QUrl url = hubUrl;
    // Any other scheme, for example one already "wss", is kept as it is.
    if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    if (!connectionToken.isEmpty())
        addQueryItem(url, QStringLiteral("id"), connectionToken);
    if (!accessToken.isEmpty())
        addQueryItem(url, QStringLiteral("access_token"), accessToken);
    return url;
}

QString redactedUrl(const QUrl &url)
{
    // Path, host and port stay in the result, so logs still show which hub was addressed.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

} // namespace mirvane::hub
