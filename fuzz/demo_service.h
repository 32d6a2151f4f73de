#pragma once
// The development service with its demo world, started once for a fuzz run, and the ids
// of the demo state that inputs name through placeholders such as {server}.
#include "core/service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <sodium.h>

namespace mirvane::fuzz {

inline std::unique_ptr<devservice::Service> startDemoService(const devservice::Options &options)
{
    auto service = std::make_unique<devservice::Service>(options);
    QString error;
    if (sodium_init() < 0 || !service->start(&error))
        qFatal("the service did not start: %s", qPrintable(error));
    return service;
}

inline devservice::Options demoOptions()
{
    devservice::Options options;
    options.port = 0;
    options.seed = QStringLiteral("demo");
    return options;
}

inline QString firstDemoId(devservice::Service &service, const QString &table,
                           const std::function<bool(const QJsonObject &)> &test)
{
    const QList<QJsonObject> rows = service.state().table(table).where(test);
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("id")).toString();
}

// The demo server, its owner and the owner's first conversation: what every target signs in as.
struct DemoIds {
    QString server;
    QString owner;
    QString textChannel;
    QString conversation;
};

inline DemoIds demoIds(devservice::Service &service)
{
    DemoIds ids;
    ids.server = firstDemoId(service, QStringLiteral("servers"), [](const QJsonObject &) { return true; });
    ids.owner = service.state().table(QStringLiteral("servers")).get(ids.server).value(QStringLiteral("ownerId")).toString();
    const QString server = ids.server;
    const QString owner = ids.owner;
    ids.textChannel = firstDemoId(service, QStringLiteral("channels"), [&](const QJsonObject &row) {
        return row.value(QStringLiteral("serverId")).toString() == server && row.value(QStringLiteral("type")).toString() == QStringLiteral("text");
    });
    ids.conversation = firstDemoId(service, QStringLiteral("conversations"), [&](const QJsonObject &row) {
        return row.value(QStringLiteral("memberIds")).toArray().contains(owner);
    });
    return ids;
}

} // namespace mirvane::fuzz
