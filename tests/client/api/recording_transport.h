#pragma once
#include "client/api/rest_transport.h"

#include <QCoroSignal>
#include <QHash>
#include <QList>
#include <QObject>

namespace mirvane::testing {

// Records every request and answers with a canned reply per path (an empty success
// by default). With `hold` set, replies wait until release() is called.
class RecordingTransport : public QObject, public RestTransport {
    Q_OBJECT
public:
    QList<ApiRequest> requests;
    QHash<QString, ApiReply> replies;
    bool hold = false;
    // advance() stands for a sign-out: tickets taken before it are no longer current.
    SessionGeneration session;

    SessionTicket sessionTicket() const override { return session.ticket(); }

    QCoro::Task<ApiReply> send(ApiRequest request) override
    {
        requests.append(request);
        const QString path = request.path;
        if (hold)
            co_await qCoro(this, &RecordingTransport::released);
        co_return replies.value(path, ApiReply::success(QJsonValue(QJsonValue::Undefined)));
    }

    void release() { emit released(); }

signals:
    void released();
};

} // namespace mirvane::testing
