/*
 * Turns mirvane: links into handoff and invite codes. parseDeepLink reads the auth host's code and
 * invite query items or the invite host's path, and firstActionableLink tries links in order,
 * returning the first that yields any code.
 */
#include "client/app/deep_link.h"

#include <QUrl>
#include <QUrlQuery>

namespace mirvane {

namespace {

std::optional<QString> code(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    // Whitespace-only values count as missing, like empty ones.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString queryValue(const QUrlQuery &query, const QString &name)
{
    // FullyDecoded turns percent-escapes into their characters, so "a%20b" becomes "a b".
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

bool looksLikeDeepLink(const QString &argument)
{
    // A prefix check only; parseDeepLink does the full parse.
    return argument.trimmed().startsWith(QLatin1String("mirvane:"), Qt::CaseInsensitive);
}

LinkCodes parseDeepLink(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    // An invalid address or another scheme yields empty codes.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mirvane"))
        return {};
    const QString host = url.host().toLower();
    if (host == QLatin1String("auth")) {
        const QUrlQuery query(url);
        // A missing query item reads as an empty value and so becomes nullopt.
        return {code(queryValue(query, QStringLiteral("code"))), code(queryValue(query, QStringLiteral("invite")))};
    }
    if (host == QLatin1String("invite")) {
        QString path = url.path(QUrl::FullyDecoded);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        return {std::nullopt, code(path)};
    }
    return {};
}

LinkCodes firstActionableLink(const QStringList &links)
{
    for (const QString &link : links) {
        LinkCodes codes = parseDeepLink(link);
        if (!codes.isEmpty())
            return codes;
    }
    return {};
}

} // namespace mirvane
