/*
 * Waits for one answer to an XDG desktop portal request on D-Bus. The constructor listens for the
 * Response signal at the handle path built from the connection's unique name and the token. follow
 * moves the listener when the portal returns a different handle. The first Response, or an
 * abandon, emits answered once. answer and results await that signal with a timeout, and report
 * nothing when it times out, is abandoned or the object is destroyed.
 */
#include "client/portal/portal_request.h"

#include <QCoroSignal>
#include <QPointer>

namespace mirvane {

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
    // For example, unique name ":1.42" and token "t1" give
    // /org/freedesktop/portal/desktop/request/1_42/t1.
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + token;
}

void PortalRequest::follow(const QString &handle)
{
    // Ignored after an answer, for an empty handle, or when already listening on that path.
    if (m_answered || handle.isEmpty() || handle == m_path)
        return;
    stopListening();
    listen(handle);
}

void PortalRequest::abandon()
{
    // Abandoning twice, or after an answer, emits nothing more.
    if (m_answered || m_abandoned)
        return;
    m_abandoned = true;
    stopListening();
    // Queued, so a caller that abandons is never re-entered.
    QMetaObject::invokeMethod(this, &PortalRequest::answered, Qt::QueuedConnection);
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
    // Later Responses are dropped, so the first code and results are the ones kept.
    if (m_answered)
        return;
    m_answered = true;
    m_code = code;
    m_results = results;
    stopListening();
    emit answered();
}

QCoro::Task<PortalAnswer> PortalRequest::answer(std::chrono::milliseconds timeout)
{
    // No wait when already answered or abandoned. Otherwise a timeout ends the wait with neither
    // flag set.
    if (!m_answered && !m_abandoned) {
        QPointer<PortalRequest> self(this);
        co_await qCoro(this, &PortalRequest::answered, timeout);
        if (!self)
            co_return PortalAnswer{};
    }
    // A timeout or an abandon gives a default PortalAnswer.
    if (!m_answered || m_abandoned)
        co_return PortalAnswer{};
    PortalAnswer answer;
    answer.answered = true;
    answer.code = m_code;
    answer.results = m_results;
    co_return answer;
}

QCoro::Task<std::optional<QVariantMap>> PortalRequest::results(std::chrono::milliseconds timeout)
{
    QPointer<PortalRequest> self(this);
    const PortalAnswer got = co_await answer(timeout);
    // Code 0 is the portal's success; any other code, a timeout or destruction gives none.
    if (!self || !got.answered || got.code != 0)
        co_return std::nullopt;
    co_return got.results;
}

} // namespace mirvane
