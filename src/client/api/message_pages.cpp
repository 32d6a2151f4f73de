/*
 * Turns the reply bodies for history pages, context windows, pins and reactions into lists of JSON
 * objects, together with their paging flags and cursors.
 */
#include "client/api/message_pages.h"

#include "client/api/json_read.h"

namespace mirvane {

MessagePage readMessagePage(const QJsonValue &body)
{
    const QJsonObject page = body.toObject();
    return MessagePage{json::objects(page, u"messages"), json::boolean(page, u"hasMore"),
                       json::optionalText(page, u"oldestId")};
}

MessageContext readMessageContext(const QJsonValue &body)
{
    const QJsonObject context = body.toObject();
    return MessageContext{json::objects(context, u"messages"), json::boolean(context, u"hasOlder"),
                          json::optionalText(context, u"messageId")};
}

QList<QJsonObject> pinnedMessagesFromReply(const QJsonValue &body)
{
    if (body.isArray())
        return json::objects(body);
    const QJsonObject wrapper = body.toObject();
    // "messages" is checked first; a "messages" member that is not a list falls through to "items"
    // instead of ending the search.
    for (QStringView key : {u"messages", u"items"}) {
        if (wrapper.value(key).isArray())
            return json::objects(wrapper, key);
    }
    return {};
}

std::optional<QList<QJsonObject>> reactionsFromReply(const QJsonValue &body)
{
    const QJsonValue reactions = body.toObject().value(u"reactions");
    // A missing list yields none, which differs from an empty list: a reply of [] comes back as an
    // empty list.
    if (!reactions.isArray())
        return std::nullopt;
    return json::objects(reactions);
}

} // namespace mirvane
