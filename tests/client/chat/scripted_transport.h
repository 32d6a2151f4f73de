#pragma once
// A transport whose requests wait until the test answers each one: requests are recorded
// in order and answered one by one (or automatically from a table by path).
#include "client/api/rest_transport.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QObject>

namespace mirvane::testing {

class ScriptedTransport : public QObject, public RestTransport {
    Q_OBJECT
public:
    struct Pending {
        ApiRequest request;
        std::optional<ApiReply> reply;
        bool delivered = false;
    };

    // Answered at once when the method and path ("GET /channels/c/messages") are listed.
    QHash<QString, ApiReply> automatic;
    QList<std::shared_ptr<Pending>> requests;

    QCoro::Task<ApiReply> send(ApiRequest request) override
    {
        const QString key = QString::fromLatin1(request.method) + u' ' + request.path;
        auto pending = std::make_shared<Pending>(Pending{request, std::nullopt});
        requests.append(pending);
        if (automatic.contains(key))
            co_return automatic.value(key);
        while (!pending->reply)
            co_await qCoro(this, &ScriptedTransport::answered);
        pending->delivered = true;
        co_return *pending->reply;
    }

    // Answers request `index` (in order of arrival) and returns once its caller has it.
    void answer(qsizetype index, ApiReply reply)
    {
        const auto pending = requests.at(index);
        pending->reply = std::move(reply);
        emit answered();
        QDeadlineTimer deadline(2000);
        while (!pending->delivered && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The caller's own continuation after the reply runs in the same pass.
        QCoreApplication::processEvents();
    }
    void answerJson(qsizetype index, const QJsonValue &body) { answer(index, ApiReply::success(body)); }
    void fail(qsizetype index, int status, const QByteArray &body = {})
    {
        answer(index, ApiReply::failure(ApiError::fromReply(status, body)));
    }

    QStringList paths() const
    {
        QStringList list;
        for (const auto &pending : requests)
            list << QString::fromLatin1(pending->request.method) + u' ' + pending->request.path;
        return list;
    }
    QString query(qsizetype index, const QString &name) const
    {
        for (const QueryItem &item : requests.at(index)->request.query) {
            if (item.name == name)
                return item.value.value_or(QString());
        }
        return {};
    }

signals:
    void answered();
};

} // namespace mirvane::testing
