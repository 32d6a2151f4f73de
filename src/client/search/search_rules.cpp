/*
 * Pure helpers that turn search and pin data into list-model rows: query checking by trimmed
 * length, merging of paged hits by message id, row building for results and pins, and author
 * choices sorted by collation. Each builder keeps the first entry of an id and drops later ones,
 * so the list models see each id once.
 */
#include "client/search/search_rules.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"
#include "client/i18n/translate.h"
#include "client/state/permission_rules.h"

#include <QSet>
#include <algorithm>

namespace mirvane::search {

std::optional<QString> queryOf(const QString &searchText)
{
    const QString query = searchText.trimmed();
    // Example: "  ab " trims to "ab", size 2 is below 3, so no query; " abc" gives "abc".
    if (query.size() < minQueryLength)
        return std::nullopt;
    return query;
}

QList<SearchHit> appendNewHits(const QList<SearchHit> &held, const QList<SearchHit> &page)
{
    // Seeding with the held ids skips page hits already shown, and inserting while appending also
    // skips repeats inside the page itself; `held` is copied unchanged.
    QSet<QString> ids;
    for (const SearchHit &hit : held)
        ids.insert(json::text(hit.message, u"id"));
    QList<SearchHit> out = held;
    for (const SearchHit &hit : page) {
        const QString id = json::text(hit.message, u"id");
        if (ids.contains(id))
            continue;
        ids.insert(id);
        out.append(hit);
    }
    return out;
}

QList<QJsonObject> resultRows(const QList<SearchHit> &hits)
{
    QList<QJsonObject> rows;
    rows.reserve(hits.size());
    QSet<QString> seen; // a page may repeat an id; the list model needs each once
    for (const SearchHit &hit : hits) {
        const QString id = json::text(hit.message, u"id");
        if (seen.contains(id))
            continue;
        seen.insert(id);
        rows.append(QJsonObject{{"id", id},
                                {"authorDisplayName", json::text(hit.message, u"authorDisplayName")},
                                {"createdAt", json::text(hit.message, u"createdAt")},
                                {"excerpt", hit.excerpt}});
    }
    return rows;
}

QList<QJsonObject> pinRows(const QList<QJsonObject> &pinned, const ExcerptTexts &texts)
{
    QList<QJsonObject> rows;
    QSet<QString> seen;
    for (const QJsonObject &message : pinned) {
        const QString id = json::text(message, u"id");
        // A pin without an id is skipped, as is any later pin with the same id.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        QString time = json::text(message, u"pinnedAt");
        if (time.isEmpty())
            time = json::text(message, u"createdAt");
        rows.append(QJsonObject{{"id", id},
                                {"authorDisplayName", json::text(message, u"authorDisplayName")},
                                {"time", time},
                                {"excerpt", messageExcerpt(message, pinExcerptLength, texts)}});
    }
    return rows;
}

QList<QJsonObject> authorChoices(const QList<QJsonObject> &members, std::optional<i18n::Language> language)
{
    struct Choice {
        QString userId;
        QString displayName;
        QString label;
    };
    QList<Choice> choices;
    QSet<QString> seen;
    for (const QJsonObject &member : members) {
        const QString userId = json::text(member, u"userId");
        // Members without a user id are skipped; for a repeated user id the first entry's display
        // name and label win.
        if (userId.isEmpty() || seen.contains(userId))
            continue;
        seen.insert(userId);
        choices.append({userId, json::text(member, u"displayName"), memberLabel(member)});
    }
    // The sort key is the display name while the row shows memberLabel, so the shown order follows
    // display names; stable_sort keeps members whose names compare equal in their input order.
    std::stable_sort(choices.begin(), choices.end(), [&](const Choice &a, const Choice &b) {
        return i18n::compareText(a.displayName, b.displayName, language) < 0;
    });
    QList<QJsonObject> rows;
    rows.reserve(choices.size());
    for (const Choice &choice : choices)
        rows.append(QJsonObject{{"id", choice.userId}, {"label", choice.label}});
    return rows;
}

// The attachment-count text is translated each time the lambda runs, while the unavailable text is
// translated once, when this function is called.
ExcerptTexts localExcerptTexts()
{
    return ExcerptTexts{[](int count) {
                            return i18n::translate(QStringLiteral("chat.attachmentCount"),
                                                   {{QStringLiteral("count"), count}});
                        },
                        i18n::translate(QStringLiteral("chat.contentUnavailable"))};
}

} // namespace mirvane::search
