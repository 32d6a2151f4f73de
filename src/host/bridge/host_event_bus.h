#pragma once
#include "client/host/host_services.h"
#include "host/bridge/ordered_json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace mirvane {

// Host events towards the client layer. A payload crosses as JSON text with its members
// in their fixed order; each listener gets {"event": name, "payload": payload}.
class HostEventBus : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const QJsonObject &message)>;

    explicit HostEventBus(QObject *parent = nullptr);

    // May be called from any thread. Delivery happens later on the bus's thread, to every
    // listener of the name, in the order the events were sent from one thread.
    void send(const QString &name, const OrderedJsonObject &payload);
    void send(const QString &name, const QJsonValue &payload);

    // Bus thread only. The returned function ends the subscription; it is safe to call
    // more than once, from inside a listener, and after the bus is gone.
    Unsubscribe listen(const QString &name, Listener listener);

signals:
    // The wire form of every delivered event.
    void delivered(const QString &name, const QByteArray &payloadJson);

private:
    struct Subscription {
        QString name;
        std::shared_ptr<Listener> listener;
    };

    void sendText(const QString &name, QByteArray payloadJson);
    void deliver(const QString &name, const QByteArray &payloadJson);
    void remove(const std::shared_ptr<Listener> &listener);

    QList<Subscription> m_subscriptions;
};

} // namespace mirvane
