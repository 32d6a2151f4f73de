/*
 * Checks every network request from the QML engine against the content policy before Qt's own
 * manager handles it. A refused address gets a locally built reply that has already failed. An
 * allowed request gets a handler on its redirected signal, so each redirect target passes the same
 * check before it is followed. The factory gives each engine its own manager, each holding a copy
 * of the policy.
 */
#include "host/content_network.h"

#include "host/host_log.h"

#include <QNetworkReply>
#include <QTimer>

namespace mirvane::host {

namespace {

// A reply that fails with "access denied" without any network activity.
class RefusedReply final : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        setError(ContentAccessDenied, QStringLiteral("Blocked by the content policy"));
        // The reply is opened read-only so that reads are valid calls, but readData returns -1 and
        // bytesAvailable returns 0, so it never yields a body.
        open(QIODevice::ReadOnly);
        setFinished(true);
        // The reply is returned already finished and carrying its error. The signals are queued
        // through a zero timer, so a caller that connects after createRequest returns still gets
        // errorOccurred and then finished.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace

ContentNetworkAccessManager::ContentNetworkAccessManager(ContentPolicy policy, QObject *parent)
    : QNetworkAccessManager(parent), m_policy(std::move(policy))
{
    // Every redirect target is checked before it is followed.
    setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

QNetworkReply *ContentNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    if (!m_policy.allows(request.url())) {
        qCWarning(lcAppLib) << "content policy refused" << request.url().toDisplayString(QUrl::RemoveQuery);
        return new RefusedReply(op, request, this);
    }
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The reply is the connection context, so this handler goes away with the reply. Under
    // UserVerifiedRedirectPolicy a redirect is followed only after redirectAllowed is emitted, so
    // a refused target is never fetched and the reply is aborted.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (m_policy.allows(target)) {
            emit reply->redirectAllowed();
        } else {
            qCWarning(lcAppLib) << "content policy refused redirect to" << target.toDisplayString(QUrl::RemoveQuery);
            reply->abort();
        }
    });
    return reply;
}

QNetworkAccessManager *ContentNetworkFactory::create(QObject *parent)
{
    return new ContentNetworkAccessManager(m_policy, parent);
}

} // namespace mirvane::host
