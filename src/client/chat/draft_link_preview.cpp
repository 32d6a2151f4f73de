/*
 * Tracks the first openable link of a composer draft and fetches its preview once typing pauses.
 * setDraft resets the state and restarts the single-shot timer, and the timer's timeout resolves
 * whatever address is current at that moment. cancelRunning, setDraft, dismiss and resolve each
 * raise m_generation, so a reply that started under an older value is dropped. The CancelSignal
 * kept in m_running is the one handed to the request, so cancelling it reaches the running call.
 */
#include "client/chat/draft_link_preview.h"

#include "client/api/link_preview_api.h"
#include "client/chat/links.h"

#include <QPointer>

namespace mirvane {

DraftLinkPreview::DraftLinkPreview(RestTransport &rest, QObject *parent) : QObject(parent), m_rest(rest)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { resolve(m_url); });
}

DraftLinkPreview::~DraftLinkPreview()
{
    // A request still in flight is cancelled here; after destruction, resolve's QPointer check
    // ends its continuation.
    cancelRunning();
}

void DraftLinkPreview::cancelRunning()
{
    ++m_generation;
    m_debounce.stop();
    if (m_running) {
        m_running->cancel();
        m_running.reset();
    }
}

void DraftLinkPreview::setDraft(const QString &text, bool disabled)
{
    const QString url = links::firstLink(text);
    // The same link in the same mode leaves everything as it is, so editing text around a link
    // does not start another fetch.
    if (url == m_url && disabled == m_disabled)
        return;
    m_url = url;
    m_disabled = disabled;
    if (url.isEmpty()) {
        cancelRunning();
        m_suppressedUrl.clear();
        m_preview.reset();
        m_loading = false;
        emit changed();
        return;
    }
    cancelRunning();
    m_preview.reset();
    m_loading = false;
    if (!disabled && url != m_suppressedUrl)
        m_debounce.start();
    emit changed();
}

void DraftLinkPreview::dismiss()
{
    if (m_url.isEmpty())
        return;
    cancelRunning();
    m_suppressedUrl = m_url;
    m_preview.reset();
    m_loading = false;
    emit changed();
}

QCoro::Task<void> DraftLinkPreview::resolve(QString url)
{
    QPointer<DraftLinkPreview> self(this);
    // Example: this call takes generation 4, then the user types another link and cancelRunning
    // raises it to 5, so the check after the await discards the reply for 4.
    const quint64 generation = ++m_generation;
    m_running = std::make_shared<CancelSignal>();
    m_loading = true;
    emit changed();
    const ApiReply reply = co_await linkPreviewApi::resolve(m_rest, url, m_running);
    // A newer address, a dismissal or the end of the draft came first: the answer is ignored.
    if (!self || generation != m_generation)
        co_return;
    m_running.reset();
    m_loading = false;
    if (reply.ok() && reply.body.isObject())
        m_preview = reply.body.toObject();
    else
        m_preview.reset();
    emit changed();
}

QVariant DraftLinkPreview::previewForQml() const
{
    return m_preview ? QVariant(m_preview->toVariantMap()) : QVariant::fromValue(nullptr);
}

} // namespace mirvane
