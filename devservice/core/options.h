#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mirvane::devservice {

struct Options
{
    quint16 port = 5080;
    QString dataFile;            // empty: state lives in memory only
    QString seed = QStringLiteral("empty");
    qint64 tokenLifetimeSeconds = 900;
    qint64 storageLimitBytes = 25 * 1024 * 1024;
    qint64 maxBodyBytes = 1024 * 1024; // JSON request bodies
    QString jwtSecret;           // empty: generated once and kept in the state
    QString updatesDir;
    QString livekitUrl;
    QString livekitKey;
    QString livekitSecret;
    int mediaPort = -1;          // >= 0: start the local media server on this port (0: a free one)
    QString mediaAddress;        // address the media server offers for media (empty: its first interface)
    QString demoPassword = QStringLiteral("mirvane-demo"); // password of the demo users
    QString adminToken;          // non-empty: the development-only /dev/admin tools answer to it
    QStringList printHandoffFor; // user names whose handoff links are printed once listening, in order
    // One-shot tools instead of serving:
    QString generateUpdateKeyDir; // writes mirvane-update.key and mirvane-update.pub there
    QString signUpdateFile;       // writes <file>.minisig with the key of --update-key
    QString updateKeyFile;
};

// Parses the command line; on failure returns nullopt and sets the message.
std::optional<Options> parseOptions(const QStringList &arguments, QString *message);

} // namespace mirvane::devservice
