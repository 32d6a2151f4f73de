#pragma once
#include <QJsonValue>
#include <QString>
#include <optional>

namespace mirvane {

// Why a hub operation failed.
struct HubError {
    enum class Kind {
        Unauthorized,  // the service refused the token (HTTP 401)
        Transport,     // negotiate or the WebSocket failed, or the connection was lost
        Handshake,     // the hub refused or never answered the handshake
        Server,        // the hub answered an invocation with an error, or closed with one
        NotConnected,  // called while not connected
        Stopped,       // stop() or the end of the connection object cut it short
    };
    Kind kind = Kind::Transport;
    // For the unauthorized kind this contains "Unauthorized" and "Status code '401'", so
    // callers that only see text can still tell the refusal apart.
    QString message;

    bool isUnauthorized() const { return kind == Kind::Unauthorized; }
};

// The outcome of an invocation: the completion's result, or why there is none.
struct HubCallResult {
    QJsonValue result;  // undefined when the completion carried no result
    std::optional<HubError> error;

    bool ok() const { return !error.has_value(); }
};

} // namespace mirvane
