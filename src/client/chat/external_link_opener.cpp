/*
 * Opens the address of the pending link request outside the app and reports failures as toasts.
 * openPending starts openPendingLink without awaiting it. openPendingLink reads the pending
 * address, sets the opening flag to block a second start, awaits openExternalUrl, and clears the
 * request only on success. openExternalUrl accepts only http or https addresses with a host, then
 * goes through the host bridge when one is given, or else through the openInBrowser callback.
 */
#include "client/chat/external_link_opener.h"

#include "client/chat/links.h"
#include "client/host/host_bridge_client.h"
#include "client/i18n/translate.h"
#include "client/state/link_open_request_store.h"
#include "client/state/toast_store.h"

#include <QPointer>

namespace mirvane {

namespace {
const QString onlyWebLinks = QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");
const QString browserRefused = QStringLiteral("Bağlantı açılamadı. Tarayıcı açılır pencereleri engelliyor olabilir.");
} // namespace

ExternalLinkOpener::ExternalLinkOpener(ExternalLinkOpenerDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // A link that may not leave (mailto:, file:, javascript:, ...) says so instead of doing nothing.
    connect(&m_deps.requests, &LinkOpenRequestStore::refused, this,
            [this] { m_deps.toasts.error(i18n::translate(QStringLiteral("externalLink.error.openFailed"))); });
}

void ExternalLinkOpener::openPending()
{
    openPendingLink();
}

QCoro::Task<bool> ExternalLinkOpener::openPendingLink()
{
    if (m_opening || !m_deps.requests.hasPendingLink())
        co_return false;
    const QString url = m_deps.requests.pendingLink().value(QStringLiteral("url")).toString();
    QPointer<ExternalLinkOpener> self(this);
    setOpening(true);
    const std::optional<QString> failure = co_await openExternalUrl(url);
    // If the object was destroyed during the await, nothing is touched, not even the opening flag.
    if (!self)
        co_return false;
    setOpening(false);
    // The returned failure text is not shown; the toast carries one translated message for every
    // failure.
    if (failure) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("externalLink.error.openFailed")));
        co_return false;
    }
    // The user may have cancelled and picked another link meanwhile: clear only this one.
    if (m_deps.requests.pendingLink().value(QStringLiteral("url")).toString() == url)
        m_deps.requests.clearPendingLink();
    co_return true;
}

QCoro::Task<std::optional<QString>> ExternalLinkOpener::openExternalUrl(QString url)
{
    if (!links::isOpenableUrl(url))
        co_return onlyWebLinks;
    if (m_deps.host) {
        const CommandResult result = co_await mirvane::openExternalUrl(*m_deps.host, url);
        // The host's error decides the outcome: no error means the address was handed over.
        co_return result.error;
    }
    if (!m_deps.openInBrowser || !m_deps.openInBrowser(QUrl(url)))
        co_return browserRefused;
    co_return std::nullopt;
}

void ExternalLinkOpener::setOpening(bool opening)
{
    if (m_opening == opening)
        return;
    m_opening = opening;
    emit openingChanged();
}

} // namespace mirvane
