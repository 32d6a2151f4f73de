/*
 * Builds the display lines of a preview card from a preview record, with a non-empty given address
 * taking precedence over the record's url.
 */
#include "client/chat/link_preview_card.h"

#include "client/api/json_read.h"
#include "client/chat/links.h"

namespace mirvane {

LinkPreviewCard linkPreviewCard(const QJsonObject &preview, const QString &url, bool loading)
{
    LinkPreviewCard card;
    card.url = url.isEmpty() ? json::text(preview, u"url") : url;
    // No image is shown while loading, even if the record has one.
    card.imageUrl = loading ? QString() : json::text(preview, u"imageUrl");
    card.siteLine = json::text(preview, u"siteName").trimmed();
    if (card.siteLine.isEmpty())
        card.siteLine = links::hostOf(card.url);
    if (card.siteLine.isEmpty())
        card.siteLine = QStringLiteral("Harici bağlantı");
    if (loading) {
        card.title = QStringLiteral("Bağlantı önizlemesi hazırlanıyor");
        card.description = QStringLiteral("Sayfa bilgileri yükleniyor...");
        return card;
    }
    card.title = json::text(preview, u"title").trimmed();
    // A blank title falls back to the site line, which is already resolved and never empty, so the
    // title is never empty.
    if (card.title.isEmpty())
        card.title = card.siteLine;
    card.description = json::text(preview, u"description").trimmed();
    return card;
}

} // namespace mirvane
