/*
 * Stores routes as pre-split path segments. For a request, match picks the route with the same
 * method and segment count whose literal segments score highest toward the front. Path parameters
 * are collected for each candidate, but only the winner's are handed back.
 */
#include "core/router.h"

namespace mirvane::devservice {

namespace {

bool isParameter(const QString &segment)
{
    // Only a whole segment wrapped in braces is a parameter; "a{id}" is literal.
    return segment.startsWith(u'{') && segment.endsWith(u'}');
}

QStringList splitPath(const QString &path)
{
    // Empty segments are dropped, so /a//b/ matches the pattern /a/b.
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Bit i set when segment i is literal; a larger key is the more specific pattern.
quint64 specificity(const QStringList &segments)
{
    quint64 key = 0;
    // Example: /servers/{serverId}/roles sets bits 62 and 60, while /servers/me/roles sets 62, 61
    // and 60 and wins. Segments past the 63rd add nothing to the key.
    for (int i = 0; i < segments.size() && i < 63; ++i)
        if (!isParameter(segments[i]))
            key |= quint64(1) << (62 - i);
    return key;
}

} // namespace

void Router::add(const QString &method, const QString &pattern, Handler handler, Access access)
{
    m_routes.push_back({method, splitPath(pattern), std::move(handler), access});
}

Router::Match Router::match(const QString &method, const QString &path,
                            QHash<QString, QString> *params) const
{
    const QStringList segments = splitPath(path);
    Match best;
    quint64 bestKey = 0;
    QHash<QString, QString> bestParams;
    for (const Route &route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        QHash<QString, QString> found;
        bool ok = true;
        for (int i = 0; ok && i < segments.size(); ++i) {
            const QString &want = route.segments[i];
            if (isParameter(want))
                found.insert(want.mid(1, want.size() - 2), segments[i]);
            else
                ok = want == segments[i];
        }
        if (!ok)
            continue;
        // pathKnown records that this path exists under another method, even when no route of the
        // asked method matches.
        if (route.method != method) {
            best.pathKnown = true;
            continue;
        }
        const quint64 key = specificity(route.segments);
        // With equal keys the route added first stays, since only a strictly larger key replaces
        // it.
        if (!best.handler || key > bestKey) {
            best.handler = &route.handler;
            best.access = route.access;
            bestKey = key;
            bestParams = found;
        }
    }
    if (best.handler && params)
        *params = bestParams;
    return best;
}

} // namespace mirvane::devservice
