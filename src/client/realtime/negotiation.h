#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// The negotiate step before the WebSocket: which address, which connection token.
namespace mirvane::hub {

// POST target: <hub>/negotiate?negotiateVersion=1, keeping the hub address's own query.
QUrl negotiateUrl(const QUrl &hubUrl);

struct NegotiateReply {
    std::optional<QString> error;        // the service refused the connection
    std::optional<QUrl> redirectUrl;     // connect to another hub address instead
    std::optional<QString> redirectAccessToken;
    QString connectionToken;             // the `id` of the WebSocket request
    bool webSockets = false;             // WebSockets with text frames are offered
};

// Nullopt when the body is not a JSON object or a redirect address is not http(s).
std::optional<NegotiateReply> parseNegotiateReply(const QByteArray &body);

// Why a negotiate redirect from `from` must not be followed, or none when it may: a
// redirect may not leave https for http, and may not lead to another origin (scheme,
// host, port) unless it brings its own access token, so our token never travels there.
std::optional<QString> redirectRefusal(const QUrl &from, const NegotiateReply &redirect);

// ws/wss address with `id` (when negotiated) and `access_token` (when there is one).
QUrl webSocketUrl(const QUrl &hubUrl, const QString &connectionToken, const QString &accessToken);

// For logs: no query (it can carry the token) and no user info.
QString redactedUrl(const QUrl &url);

} // namespace mirvane::hub
