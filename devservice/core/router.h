#pragma once

#include "core/reply.h"
#include "core/request_context.h"

#include <functional>
#include <vector>

namespace mirvane::devservice {

using Handler = std::function<Reply(RequestContext &)>;

enum class Access { Public, Signed };

// Maps a method and a path such as /servers/{serverId}/roles to a handler.
// A literal segment wins over a parameter at the first position where two patterns differ.
class Router
{
public:
    void add(const QString &method, const QString &pattern, Handler handler,
             Access access = Access::Signed);

    struct Match
    {
        const Handler *handler = nullptr;
        Access access = Access::Signed;
        bool pathKnown = false; // some route has this path with another method
    };
    Match match(const QString &method, const QString &path, QHash<QString, QString> *params) const;
    int size() const { return int(m_routes.size()); }

private:
    struct Route
    {
        QString method;
        QStringList segments;
        Handler handler;
        Access access;
    };
    std::vector<Route> m_routes;
};

} // namespace mirvane::devservice
