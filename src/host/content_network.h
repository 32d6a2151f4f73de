#pragma once
#include "host/content_policy.h"

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

namespace mirvane::host {

// The client UI's network access: a request the content policy refuses gets an error
// reply at once and never leaves the process; redirects are checked the same way.
class ContentNetworkAccessManager final : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit ContentNetworkAccessManager(ContentPolicy policy, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    ContentPolicy m_policy;
};

// QML engines create their network access managers through this (possibly on loader threads).
class ContentNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    explicit ContentNetworkFactory(ContentPolicy policy) : m_policy(std::move(policy)) {}
    QNetworkAccessManager *create(QObject *parent) override;

private:
    const ContentPolicy m_policy;
};

} // namespace mirvane::host
