/*
 * Answers each request path with bytes registered beforehand and records every path asked for, so
 * a test sees both what was served and what was requested. answer() must be called before the
 * request arrives; a path with no answer gets a 404. The static helpers build the usual replies: a
 * sized 200, a 200 with no length, a 200 with a chosen Content-Length, and a bare status.
 */
#pragma once
// A loopback HTTP/1.0-style server whose answers are raw bytes, so a test can announce a
// length and close early, or never answer at all.
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>

namespace mirvane::test {

struct RawAnswer {
    QByteArray bytes;      // written as is, then the connection closes
    bool hang = false;     // keep the connection open and silent
};

class RawHttpServer : public QTcpServer {
public:
    RawHttpServer()
    {
        // Port 0 lets the system choose a free port, which url() reads back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can cover several pending sockets, so all of them are
            // drained.
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
    void answer(const QString &path, RawAnswer raw) { m_answers.insert(path, std::move(raw)); }
    // Paths in arrival order, including those answered with 404 and those left hanging.
    QStringList requested;

    static RawAnswer ok(const QByteArray &body, const QByteArray &type = "application/octet-stream")
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                    + "\r\nConnection: close\r\n\r\n" + body};
    }
    // No Content-Length: the body ends when the connection closes.
    static RawAnswer unannounced(const QByteArray &body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + body};
    }
    static RawAnswer truncated(const QByteArray &body, qint64 announced)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n" + body};
    }
    static RawAnswer status(int code)
    {
        return {"HTTP/1.1 " + QByteArray::number(code) + " Nope\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Bytes build up per socket because the request head can arrive over several reads.
            // Nothing is answered until the blank line that ends the headers appears.
            m_buffers[socket] += socket->readAll();
            const QByteArray &head = m_buffers[socket];
            if (!head.contains("\r\n\r\n"))
                return;
            // In "METHOD PATH VERSION" the second field is the path; a line with no space gives an
            // empty path.
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
            // The buffer is removed before answering, so a served socket leaves no entry behind.
            m_buffers.remove(socket);
            requested << path;
            const RawAnswer answer = m_answers.value(path, status(404));
            // A hanging answer writes nothing and keeps the socket open, so only the client's own
            // timeout ends the request.
            if (answer.hang)
                return;
            socket->write(answer.bytes);
            socket->disconnectFromHost();
        });
        // Each socket deletes itself once the client or the server disconnects.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QHash<QString, RawAnswer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace mirvane::test
