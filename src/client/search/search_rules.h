#pragma once
#include "client/api/search_page.h"
#include "client/i18n/language.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace mirvane::search {

// A query shorter than this (after trimming) is never sent.
constexpr int minQueryLength = 3;
constexpr int pinExcerptLength = 160;

// The trimmed search text, or none while it is too short to send.
std::optional<QString> queryOf(const QString &searchText);

// `held` followed by the hits of `page` whose message id is not held yet.
QList<SearchHit> appendNewHits(const QList<SearchHit> &held, const QList<SearchHit> &page);

// The rows of the results list: {id, authorDisplayName, createdAt, excerpt}.
QList<QJsonObject> resultRows(const QList<SearchHit> &hits);

// The rows of the pins list, in the service's order: {id, authorDisplayName, time,
// excerpt}; `time` is pinnedAt, else createdAt, else empty.
QList<QJsonObject> pinRows(const QList<QJsonObject> &pinned, const ExcerptTexts &texts);

// The author filter's choices after "everyone": {id (user id), label (memberLabel)},
// ordered by display name with the locale collator.
QList<QJsonObject> authorChoices(const QList<QJsonObject> &members, std::optional<i18n::Language> language = {});

// The excerpt texts in the current language.
ExcerptTexts localExcerptTexts();

} // namespace mirvane::search
