/*
 * Drives "@" autocomplete in three steps. findTrigger finds the "@" run before the caret.
 * candidatesFor turns its query into ranked role and member candidates. applyCandidate writes the
 * chosen candidate back into the text and keeps existing mention spans aligned. The trigger found
 * for a text and caret must reach applyCandidate unchanged, since its start and end index that
 * same text. Roles and members are read as JSON objects from the source, and the source's language
 * picks the lower-casing and collation rules for both matching and ordering.
 */
#include "client/composer/mention_suggestions.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"
#include "client/state/permission_rules.h"
#include "client/state/role_hierarchy.h"

#include <algorithm>

namespace mirvane::mentions {
namespace {

// At most eight users are offered; roles are capped at eight when no query filters them and at
// five once one does.
constexpr qsizetype maxUsers = 8;
constexpr qsizetype maxRolesUnfiltered = 8;
constexpr qsizetype maxRolesFiltered = 5;

// True for the characters that may sit right before an "@" that opens a trigger; a letter there,
// as in "a@b", keeps it closed.
bool opensTrigger(QChar before)
{
    return before.isSpace() || before == u'(' || before == u'[' || before == u'{';
}

} // namespace

std::optional<MentionTrigger> findTrigger(const QString &text, qsizetype caret)
{
    // A caret outside [0, size] gives no trigger; caret == size is the end of the text.
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    qsizetype at = caret;
    // Walks left from the caret until an "@" or white space, leaving at just after it: for "hi
    // @an" with caret 6 the loop stops at 4 because text[3] is "@".
    while (at > 0) {
        const QChar c = text.at(at - 1);
        if (c == u'@' || c.isSpace())
            break;
        --at;
    }
    // Stopping at white space or at the text start means no "@" sits directly before the run.
    if (at == 0 || text.at(at - 1) != u'@')
        return std::nullopt;
    const qsizetype start = at - 1;
    // An "@" at position 0 always opens; anywhere else the character before it must pass
    // opensTrigger.
    if (start > 0 && !opensTrigger(text.at(start - 1)))
        return std::nullopt;
    // The query excludes the "@" and ends at the caret, so text after the caret never enters it;
    // in the example above it is "an".
    return MentionTrigger{start, caret, text.mid(at, caret - at)};
}

MentionCandidates candidatesFor(const QString &rawQuery, const CandidateSource &source)
{
    // Lower-casing follows the source's language, and the query is trimmed before it is lowered.
    const auto lower = [&](const QString &text) { return i18n::toLocaleLower(text, source.language); };
    const QString query = lower(rawQuery.trimmed());
    MentionCandidates result;

    QList<QJsonObject> roles;
    // Non-mentionable roles, system default roles and roles without an id never appear; with an
    // empty query every other role is kept.
    for (const QJsonObject &role : source.roles) {
        if (!json::boolean(role, u"mentionable") || json::boolean(role, u"isSystemDefault"))
            continue;
        if (json::text(role, u"id").isEmpty())
            continue;
        if (query.isEmpty() || lower(json::text(role, u"name")).startsWith(query))
            roles.append(role);
    }
    // Higher position comes first; equal positions fall back to locale-aware name order, and
    // stable_sort keeps input order when both tie.
    std::stable_sort(roles.begin(), roles.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const double pa = json::number(a, u"position");
        const double pb = json::number(b, u"position");
        if (pa != pb)
            return pa > pb;
        return i18n::compareText(json::text(a, u"name"), json::text(b, u"name"), source.language) < 0;
    });
    // A bare "@" shows up to eight roles, while "@a" shows at most five.
    const qsizetype roleLimit = query.isEmpty() ? maxRolesUnfiltered : maxRolesFiltered;
    for (qsizetype i = 0; i < roles.size() && i < roleLimit; ++i) {
        const QJsonObject &role = roles.at(i);
        // Roles carry the shared secondary label and their colour; avatar and status stay empty.
        result.roles.append({json::text(role, u"id"), MentionType::Role, json::text(role, u"name"),
                             source.roleSecondaryLabel, {}, json::text(role, u"colorHex"), {}});
    }

    // Users are only offered once something has been typed after the "@".
    if (query.isEmpty())
        return result;
    struct Member {
        QJsonObject record;
        QString label;
    };
    QList<Member> members;
    for (const QJsonObject &member : source.members) {
        const QString userId = json::text(member, u"userId");
        // Members without a userId, the signed-in user and members with mentions disabled are
        // skipped.
        if (userId.isEmpty() || userId == source.ownUserId || !json::boolean(member, u"mentionsEnabled"))
            continue;
        bool matches = false;
        // A member matches when any of its three names starts with the query; empty names are
        // skipped.
        for (const auto key : {u"nickname", u"displayName", u"username"}) {
            const QString value = json::text(member, key);
            if (!value.isEmpty() && lower(value).startsWith(query))
                matches = true;
        }
        if (matches)
            members.append({member, memberLabel(member)});
    }
    std::stable_sort(members.begin(), members.end(), [&](const Member &a, const Member &b) {
        return i18n::compareText(a.label, b.label, source.language) < 0;
    });
    // The ranking is built from every role in the source, not only the filtered ones, so member
    // colours do not depend on the query.
    const RoleRanking ranking(source.roles);
    for (qsizetype i = 0; i < members.size() && i < maxUsers; ++i) {
        const QJsonObject &member = members.at(i).record;
        // The secondary label is "@username"; a member without a role colour gets an empty colour
        // string.
        result.users.append({json::text(member, u"userId"), MentionType::User, members.at(i).label,
                             u'@' + json::text(member, u"username"), json::text(member, u"avatarUrl"),
                             ranking.memberColor(member).value_or(QString()), json::text(member, u"status")});
    }
    return result;
}

EditedText applyCandidate(const QString &text, const QList<MentionSpan> &spans, const MentionTrigger &trigger,
                          const MentionCandidate &candidate)
{
    // The new span covers "@label" only; the trailing space is inserted but stays outside the
    // span.
    const QString mention = u'@' + candidate.label;
    const QString inserted = mention + u' ';
    EditedText result;
    result.text = text.left(trigger.start) + inserted + text.mid(trigger.end);
    // Replacing "@an" (3 characters) with "@Ana " (5) gives shift 2, which moves every later span
    // two places right.
    const qsizetype shift = inserted.size() - (trigger.end - trigger.start);
    // Spans overlapping the trigger range are dropped; those before it keep their offsets and
    // those after it move by shift.
    for (MentionSpan span : spans) {
        if (span.end <= trigger.start) {
            result.spans.append(span);
        } else if (span.start >= trigger.end) {
            span.start += shift;
            span.end += shift;
            result.spans.append(span);
        }
    }
    result.spans.append({candidate.id, candidate.type, candidate.label, trigger.start, trigger.start + mention.size()});
    // Re-sorting places the new span among the others by start.
    std::sort(result.spans.begin(), result.spans.end(),
              [](const MentionSpan &a, const MentionSpan &b) { return a.start < b.start; });
    // The caret lands just after the inserted space.
    result.caret = trigger.start + inserted.size();
    return result;
}

} // namespace mirvane::mentions
