/*
 * Carries host events to listeners on the bus's thread. send turns the payload into JSON text at
 * once, and deliver later parses it back, emits delivered and calls each listener of that name.
 * The list owns every listener, while unsubscribe functions hold only weak references.
 */
#include "host/bridge/host_event_bus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace mirvane {

HostEventBus::HostEventBus(QObject *parent)
    : QObject(parent)
{
}

void HostEventBus::send(const QString &name, const OrderedJsonObject &payload)
{
    sendText(name, payload.toJson());
}

void HostEventBus::send(const QString &name, const QJsonValue &payload)
{
    sendText(name, compactJson(payload));
}

void HostEventBus::sendText(const QString &name, QByteArray payloadJson)
{
    // Always queued, so a sender (a menu handler, a download task) never runs client code inline.
    QMetaObject::invokeMethod(
        this, [this, name, payloadJson = std::move(payloadJson)] { deliver(name, payloadJson); },
        Qt::QueuedConnection);
}

Unsubscribe HostEventBus::listen(const QString &name, Listener listener)
{
    if (!listener)
        return {};
    // Each call adds a new entry, so one function subscribed twice is called twice per event.
    auto shared = std::make_shared<Listener>(std::move(listener));
    m_subscriptions.append(Subscription{name, shared});
    QPointer<HostEventBus> self(this);
    std::weak_ptr<Listener> weak = shared;
    return [self, weak] {
        if (auto listener = weak.lock(); listener && self)
            self->remove(listener);
    };
}

void HostEventBus::remove(const std::shared_ptr<Listener> &listener)
{
    m_subscriptions.removeIf([&](const Subscription &s) { return s.listener == listener; });
}

void HostEventBus::deliver(const QString &name, const QByteArray &payloadJson)
{
    // The payload may be any JSON value: parse it inside an array.
    const QJsonDocument document = QJsonDocument::fromJson('[' + payloadJson + ']');
    QJsonObject message;
    message.insert(QLatin1String("event"), name);
    message.insert(QLatin1String("payload"), document.array().at(0));
    emit delivered(name, payloadJson);

    // A snapshot, so subscriptions changed by listeners cannot disturb this loop; a listener added
    // during delivery first hears the next event.
    QList<std::weak_ptr<Listener>> targets;
    for (const Subscription &s : std::as_const(m_subscriptions)) {
        if (s.name == name)
            targets.append(s.listener);
    }
    for (const auto &weak : targets) {
        // A listener removed by an earlier one during this delivery is skipped.
        const auto listener = weak.lock();
        if (!listener)
            continue;
        const bool stillSubscribed = std::any_of(m_subscriptions.cbegin(), m_subscriptions.cend(),
                                                 [&](const Subscription &s) { return s.listener == listener; });
        if (stillSubscribed)
            (*listener)(message);
    }
}

} // namespace mirvane
