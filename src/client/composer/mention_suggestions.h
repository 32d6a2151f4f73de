#pragma once
#include "client/chat/mention_tokens.h"
#include "client/i18n/language.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// "@" autocomplete of the mention editor: when it opens, whom it offers, and what choosing
// one does to the text and its mention spans.
namespace mirvane::mentions {

// An "@" at the start or after white space or one of ( [ {, followed by a run without
// white space or "@" up to the caret. [start, end) covers the "@" and the run.
struct MentionTrigger {
    qsizetype start = 0;
    qsizetype end = 0;
    QString query;
};
std::optional<MentionTrigger> findTrigger(const QString &text, qsizetype caret);

struct MentionCandidate {
    QString id;
    MentionType type = MentionType::User;
    QString label;
    QString secondaryLabel;
    QString avatarUrl;
    QString colorHex;
    QString status;
};

struct MentionCandidates {
    QList<MentionCandidate> users;
    QList<MentionCandidate> roles;
    qsizetype size() const { return users.size() + roles.size(); }
    // Users first, then roles (the order the highlight runs in).
    const MentionCandidate &at(qsizetype index) const
    {
        return index < users.size() ? users.at(index) : roles.at(index - users.size());
    }
};

struct CandidateSource {
    QList<QJsonObject> members;
    QList<QJsonObject> roles;
    QString ownUserId;
    QString roleSecondaryLabel; // mentions.roleTypeLabel
    std::optional<i18n::Language> language;
};

// Mentionable non-default roles (name starts with the query; all for an empty one), and
// members other than oneself with mentions on whose nickname, display name or username
// starts with a non-empty query.
MentionCandidates candidatesFor(const QString &query, const CandidateSource &source);

struct EditedText {
    QString text;
    QList<MentionSpan> spans;
    qsizetype caret = 0;
};
// Replaces the trigger with "@label " and records the new span.
EditedText applyCandidate(const QString &text, const QList<MentionSpan> &spans, const MentionTrigger &trigger,
                          const MentionCandidate &candidate);

} // namespace mirvane::mentions
