/*
 * Checks a link before it is opened and stores it as the pending link, a map of title, url and
 * host, for a view to confirm. A refused url emits refused and leaves the pending link as it was.
 */
#include "client/state/link_open_request_store.h"

#include "client/chat/links.h"
#include "client/chat/message_content.h"

namespace mirvane {

LinkOpenRequestStore::LinkOpenRequestStore(QObject *parent) : QObject(parent) {}

bool LinkOpenRequestStore::requestLinkOpen(const QString &url, const QString &title)
{
    if (!links::isOpenableUrl(url)) {
        emit refused(url);
        return false;
    }
    const QString host = links::hostOf(url);
    const QString trimmedTitle = title.trimmed();
    // Blank titles and empty hosts are stored as null rather than as empty strings.
    m_pendingLink = QVariantMap{
        {QStringLiteral("title"), trimmedTitle.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(trimmedTitle)},
        {QStringLiteral("url"), url},
        {QStringLiteral("host"), host.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(host)},
    };
    emit pendingLinkChanged();
    return true;
}

bool LinkOpenRequestStore::requestFromContentHref(const QString &href)
{
    const content::Activation activation = content::activationOf(href);
    if (activation.kind != content::Activation::Kind::Link)
        return false;
    // Content links use their url as the title as well.
    return requestLinkOpen(activation.url, activation.url);
}

void LinkOpenRequestStore::clearPendingLink()
{
    if (m_pendingLink.isEmpty())
        return;
    m_pendingLink.clear();
    emit pendingLinkChanged();
}

} // namespace mirvane
