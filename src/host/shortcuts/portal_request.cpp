/*
 * Waits for the portal's Response signal to one request. The constructor listens on the handle
 * path built from the connection's unique name and the token, and follow moves the listening to
 * the handle a method reply names. onResponse keeps only the first answer and stops listening.
 * results awaits that answer with a timeout and hands back the results only for code 0.
 */
#include "host/shortcuts/portal_request.h"

#include <QCoroSignal>
#include <QPointer>

namespace mirvane::host {

namespace {
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString responseSignal = QStringLiteral("Response");
} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, const QString &portalService, const QString &token)
    : m_bus(std::move(bus)), m_service(portalService)
{
    listen(handlePath(m_bus, token));
}

PortalRequest::~PortalRequest() { stopListening(); }

QString PortalRequest::handlePath(const QDBusConnection &bus, const QString &token)
{
    // ":1.42" becomes "1_42".
    QString sender = bus.baseService();
    if (sender.startsWith(u':'))
        sender.remove(0, 1);
    sender.replace(u'.', u'_');
    // For base service ":1.42" and token "t" the path ends in "request/1_42/t".
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
}

void PortalRequest::follow(const QString &handle)
{
    // An empty or unchanged handle keeps the current subscription, so there is no gap without a
    // listener.
    if (handle.isEmpty() || handle == m_path)
        return;
    stopListening();
    listen(handle);
}

bool PortalRequest::listen(const QString &path)
{
    m_path = path;
    // Only the portal's own name is listened to: nobody else can answer for it.
    return m_bus.connect(m_service, m_path, requestInterface, responseSignal, this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::stopListening()
{
    if (!m_path.isEmpty())
        m_bus.disconnect(m_service, m_path, requestInterface, responseSignal, this,
                         SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::onResponse(uint code, const QVariantMap &results)
{
    // A second Response is ignored, so the stored code and results stay those of the first.
    if (m_answered)
        return;
    m_answered = true;
    m_code = code;
    m_results = results;
    stopListening();
    emit answered();
}

QCoro::Task<std::optional<QVariantMap>> PortalRequest::results(std::chrono::milliseconds timeout)
{
    if (!m_answered) {
        QPointer<PortalRequest> self(this);
        // Resumes on answered or when the timeout runs out; m_answered tells the two apart below.
        co_await qCoro(this, &PortalRequest::answered, timeout);
        if (!self)
            co_return std::nullopt;
    }
    // A non-zero code means the portal did not complete the request, so its results are not used.
    if (!m_answered || m_code != 0)
        co_return std::nullopt;
    co_return m_results;
}

} // namespace mirvane::host
