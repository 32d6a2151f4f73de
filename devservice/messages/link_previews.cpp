/*
 * Builds link previews from a fixed table of known hosts and never fetches anything.
 * knownLinkPreview accepts a single http or https address and matches its host.
 * linkPreviewOfContent scans free text for addresses, trims trailing sentence punctuation from
 * each, and returns the preview of the first one that matches. The POST route exposes the
 * single-address lookup: it answers 400 for an address that is not a web address and 404 for a
 * host that is not in the table.
 */
#include "core/body_reader.h"
#include "core/service.h"
#include "messages/message_routes.h"

#include <QRegularExpression>
#include <QUrl>

namespace mirvane::devservice {

namespace {

struct KnownPage
{
    const char *host;
    const char *siteName;
    const char *title;
    const char *description;
};

// The service never fetches outside addresses: previews come from this table, by host.
const KnownPage kPages[] = {
    {"example.com", "Example", "Example Domain", "This domain is for use in illustrative examples in documents."},
    {"mirvane.app", "Mirvane", "Mirvane", "A fast, small desktop client for chat and voice."},
    {"en.wikipedia.org", "Wikipedia", "Wikipedia, the free encyclopedia", "The free encyclopedia that anyone can edit."},
    {"github.com", "GitHub", "GitHub", "Where the world builds software."},
};

} // namespace

std::optional<QJsonObject> knownLinkPreview(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        return std::nullopt;
    const QString host = url.host().toLower().remove(QRegularExpression(QStringLiteral("^www\\.")));
    for (const KnownPage &page : kPages)
        if (host == QLatin1String(page.host))
            return QJsonObject{{"url", url.toString()}, {"siteName", page.siteName}, {"title", page.title},
                               {"description", page.description}, {"imageUrl", QJsonValue()}};
    return std::nullopt;
}

QJsonValue linkPreviewOfContent(const QString &content)
{
    static const QRegularExpression link(QStringLiteral("https?://[^\\s<>\"]+"), QRegularExpression::CaseInsensitiveOption);
    auto matches = link.globalMatch(content);
    while (matches.hasNext()) {
        // Trailing punctuation belongs to the sentence, not the address.
        QString address = matches.next().captured(0);
        while (!address.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(address.back()))
            address.chop(1);
        if (const auto preview = knownLinkPreview(address))
            return *preview;
    }
    // A null value when no address in the text has a known host.
    return QJsonValue();
}

void registerLinkPreviewRoutes(Service &service)
{
    service.api("POST", "/link-previews/resolve", [](RequestContext &context) {
        BodyReader body(context.body);
        const QString text = body.text("url").trimmed();
        if (body.failed())
            return body.error();
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
            return errors::badRequest(QStringLiteral("link_previews.url_invalid"), QStringLiteral("The address is not a web address."));
        // The trimmed text is passed on and knownLinkPreview repeats the same parse and checks, so
        // reaching the 404 means the address is a valid web address whose host is not in the
        // table.
        if (const auto preview = knownLinkPreview(text))
            return Reply::json(*preview);
        return errors::notFound(QStringLiteral("link_previews.not_found"), QStringLiteral("No preview for this address."));
    });
}

} // namespace mirvane::devservice
