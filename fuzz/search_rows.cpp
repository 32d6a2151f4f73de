// The search and pins panels' readers of service answers: a search page (any of its
// shapes) into result rows, appended to a held page; a pins answer into pin rows; member
// records into the author filter's choices.
#include "client/api/json_read.h"
#include "client/api/message_pages.h"
#include "client/search/search_rules.h"
#include "fuzz_support.h"

#include <QJsonDocument>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    const QJsonValue body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    ExcerptTexts texts;
    texts.attachmentCount = [](int count) { return QString::number(count); };
    texts.contentUnavailable = QStringLiteral("-");

    const SearchPage page = readSearchPage(body, texts);
    const QList<SearchHit> held = search::appendNewHits({}, page.results);
    (void)search::resultRows(search::appendNewHits(held, page.results));
    (void)search::pinRows(pinnedMessagesFromReply(body), texts);
    QList<QJsonObject> members = json::objects(body);
    if (body.isObject())
        members.prepend(body.toObject());
    (void)search::authorChoices(members);
    return 0;
}
