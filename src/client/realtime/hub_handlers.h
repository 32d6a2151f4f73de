#pragma once
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>

namespace mirvane::hub {

// Event handlers by event name; the receive path looks each invocation up here.
class HandlerTable {
public:
    using Handler = std::function<void(const QJsonArray &arguments)>;

    void add(const QString &eventName, Handler handler) { m_handlers[eventName].append(std::move(handler)); }
    void remove(const QString &eventName) { m_handlers.remove(eventName); }
    // Handlers of `eventName`, or null when there are none. A copy is safer to call
    // when a handler may change the table.
    const QList<Handler> *find(const QString &eventName) const
    {
        const auto it = m_handlers.constFind(eventName);
        return it == m_handlers.constEnd() ? nullptr : &*it;
    }

private:
    QHash<QString, QList<Handler>> m_handlers;
};

} // namespace mirvane::hub
