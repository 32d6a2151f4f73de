/*
 * Keeps one instance per user: a later launch sends its links over a local socket to the running
 * one, which acknowledges them and emits them as signals. The wire format is one compact JSON list
 * of strings ending in a newline, answered with "ok\n", and an empty list asks for the window.
 * listen probes first, so a live server's socket is never replaced.
 */
#include "host/links/link_forwarding.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <unistd.h>

namespace mirvane {

namespace {

Q_LOGGING_CATEGORY(lcForward, "app_lib")

constexpr char acknowledgement[] = "ok\n";

} // namespace

QStringList linksFromMessage(const QByteArray &message)
{
    QStringList links;
    // Text that is not a JSON array gives an empty array, and non-string items are dropped, so
    // ["a", 1] gives only "a".
    const QJsonDocument document = QJsonDocument::fromJson(message.trimmed());
    for (const QJsonValue &link : document.array()) {
        if (link.isString())
            links.append(link.toString());
    }
    return links;
}

bool instanceIsRunning(const QString &socketName)
{
    QLocalSocket probe;
    probe.connectToServer(socketName);
    const bool alive = probe.waitForConnected(1000);
    // The probe only tests whether the name answers; aborting closes it without sending anything.
    probe.abort();
    return alive;
}

QString linkSocketName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("mirvane-links"));
    // Without a runtime directory, the user id keeps the names of different users apart.
    return QStringLiteral("mirvane-links-%1").arg(getuid());
}

bool forwardLinksToRunningInstance(const QStringList &links, const QString &socketName, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact);
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    // Reads until a newline arrives or a wait times out. The reply must be exactly "ok\n", so a
    // partial or different answer counts as not taken.
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs))
        reply.append(socket.readAll());
    return reply == acknowledgement;
}

LinkReceiver::LinkReceiver(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // UserAccessOption lets only the same user connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &LinkReceiver::accept);
}

LinkReceiver::~LinkReceiver() = default;

bool LinkReceiver::listen(const QString &socketName)
{
    // Listening would replace a live instance's socket, so ask first; a name nobody
    // answers on was left by a crashed instance and is taken over.
    if (instanceIsRunning(socketName))
        return false;
    // Removes a stale socket file so that listen can take the name.
    QLocalServer::removeServer(socketName);
    if (m_server->listen(socketName))
        return true;
    qCWarning(lcForward) << "link socket not available:" << m_server->errorString();
    return false;
}

void LinkReceiver::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection gets its own buffer, shared with its lambda, so partial reads pile up
        // until the first newline.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > maxMessageBytes) {
                qCWarning(lcForward) << "oversized link message dropped";
                socket->abort();
                return;
            }
            if (!buffer->contains('\n'))
                return;
            const QByteArray message = buffer->left(buffer->indexOf('\n')).trimmed();
            const QStringList links = linksFromMessage(message);
            // The answer goes out before any signal, so the sender is acknowledged even when the
            // message held no links. Exactly [] activates the window; a list of only non-string
            // items emits nothing.
            socket->write(acknowledgement);
            socket->disconnectFromServer();
            if (!links.isEmpty())
                emit linksReceived(links);
            else if (message == "[]")
                emit activationRequested();
        });
    }
}

} // namespace mirvane
