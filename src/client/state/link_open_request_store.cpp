#include "client/state/link_open_request_store.h"

#include "client/chat/links.h"

namespace mirvane {

LinkOpenRequestStore::LinkOpenRequestStore(QObject *parent) : QObject(parent) {}

bool LinkOpenRequestStore::requestLinkOpen(const QString &url, const QString &title)
{
    if (!links::isOpenableUrl(url))
        return false;
    const QString host = links::hostOf(url);
    const QString trimmedTitle = title.trimmed();
    m_pendingLink = QVariantMap{
        {QStringLiteral("title"), trimmedTitle.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(trimmedTitle)},
        {QStringLiteral("url"), url},
        {QStringLiteral("host"), host.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(host)},
    };
    emit pendingLinkChanged();
    return true;
}

void LinkOpenRequestStore::clearPendingLink()
{
    if (m_pendingLink.isEmpty())
        return;
    m_pendingLink.clear();
    emit pendingLinkChanged();
}

} // namespace mirvane
