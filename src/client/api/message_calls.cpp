/*
 * Builds the query lists and JSON bodies for message requests and issues the reaction requests.
 * Each reaction request appends a fixed suffix to a message path that the caller passes in. The
 * builders only shape data, and the reaction calls hand method, path and payload to call or
 * callDiscarding and return that task.
 */
#include "client/api/message_calls.h"

#include "client/api/api_call.h"

namespace mirvane::apicall {

// A missing cursor still yields a "before" item, but with no value; RestClient::urlFor leaves such
// items out, so the first page is asked for with only limit.
QList<QueryItem> historyQuery(const std::optional<QString> &before, int limit)
{
    return {{"before", before}, {"limit", QString::number(limit)}};
}

QList<QueryItem> contextQuery(int before, int after)
{
    return {{"before", QString::number(before)}, {"after", QString::number(after)}};
}

QJsonObject draftBody(const MessageDraft &draft)
{
    QJsonObject body{{"content", draft.content}};
    if (draft.linkPreview)
        body.insert("linkPreview", *draft.linkPreview);
    if (draft.suppressLinkPreview)
        body.insert("suppressLinkPreview", true);
    return body;
}

QJsonObject editBody(const QString &content, bool suppressLinkPreview)
{
    // Edits never carry a link preview, and the suppress flag is sent only when it is true.
    return draftBody(MessageDraft{content, std::nullopt, suppressLinkPreview});
}

OutcomeTask clearAllReactions(RestTransport &rest, const QString &messagePath)
{
    return callDiscarding(rest, "DELETE", messagePath + QStringLiteral("/reactions"));
}

ReplyTask getReactionDetails(RestTransport &rest, const QString &messagePath, const ReactionKey &key)
{
    return call(rest, "GET", messagePath + QStringLiteral("/reactions/details"), std::nullopt, {key.toQuery()});
}

ReplyTask addReaction(RestTransport &rest, const QString &messagePath, const ReactionKey &key)
{
    return call(rest, "PUT", messagePath + QStringLiteral("/reactions/me"), key.toBody());
}

ReplyTask removeReaction(RestTransport &rest, const QString &messagePath, const ReactionKey &key)
{
    return call(rest, "DELETE", messagePath + QStringLiteral("/reactions/me"), key.toBody());
}

} // namespace mirvane::apicall
