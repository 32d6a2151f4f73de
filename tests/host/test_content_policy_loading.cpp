// Images in the client UI load only from places the content policy allows; a refused
// address is never contacted.
#include "client/api/service_addresses.h"
#include "host/content_network.h"
#include "host/content_url_interceptor.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::host;

namespace {

// Answers every HTTP request with a small PNG and counts the connections it receives.
class ImageServer : public QObject {
public:
    // The PNG is encoded once. Each connection is counted on arrival, before anything is read, so
    // even a refused load that reached the socket shows up.
    ImageServer()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection in one signal, since several may be pending.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Waits for a chunk holding the end of the request headers. The request itself
                    // is never parsed, so any path gets the image.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Connection: close plus an exact Content-Length lets the client read the
                    // whole body even though the socket is closed right after.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once the connection has closed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Listens on loopback, on a port the system picks; port() reports it.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;

private:
    QTcpServer m_server;
    QByteArray m_png;
};

} // namespace

class TestContentPolicyLoading : public QObject {
    Q_OBJECT
private slots:
    void image_data()
    {
        QTest::addColumn<QString>("serviceOverride"); // %1 is the loopback server's port
        QTest::addColumn<QString>("imageHost");
        QTest::addColumn<bool>("loads");
        QTest::newRow("default service, loopback image") << "" << "127.0.0.1" << false;
        QTest::newRow("remote service override, loopback image") << "https://chat.example.com" << "127.0.0.1" << false;
        QTest::newRow("service on loopback") << "http://127.0.0.1:%1" << "127.0.0.1" << true;
        QTest::newRow("service on localhost, image on 127.0.0.1") << "http://localhost:%1" << "127.0.0.1" << true;
    }
    void image()
    {
        QFETCH(QString, serviceOverride);
        QFETCH(QString, imageHost);
        QFETCH(bool, loads);

        ImageServer server;
        // Only rows holding %1 get the server's port; an empty override leaves resolve to its
        // default addresses.
        if (serviceOverride.contains(QLatin1String("%1")))
            serviceOverride = serviceOverride.arg(server.port());
        ContentNetworkFactory factory(ContentPolicy::fromAddresses(ServiceAddresses::resolve(serviceOverride, {})));
        QQmlEngine engine;
        // The engine does not own the factory. The factory is declared before the engine, so it is
        // destroyed after it.
        engine.setNetworkAccessManagerFactory(&factory);

        // A distinct address per row: the image cache must not answer for the server.
        const QString url = QStringLiteral("http://%1:%2/avatar.png?row=%3")
                                .arg(imageHost).arg(server.port()).arg(QTest::currentDataTag());
        QQmlComponent component(&engine);
        // An empty base URL is enough, since the image source is absolute.
        component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }").arg(url).toUtf8(), QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));

        // Image.Ready = 1, Image.Error = 3
        QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() == 1 || image->property("status").toInt() == 3, 5000);
        QCOMPARE(image->property("status").toInt() == 1, loads);
        if (!loads) {
            QTest::qWait(100); // a late connection would still show up here
            QCOMPARE(server.connections, 0);
        } else {
            // At least one rather than exactly one, so the check does not depend on how many
            // connections the loader opens.
            QVERIFY(server.connections >= 1);
            // The 4x4 size shows that the server's PNG was decoded.
            QCOMPARE(image->property("sourceSize").toSize(), QSize(4, 4));
        }
    }

    // Addresses that never reach the network (a file: avatar from the service) obey the
    // policy too, while the engine still loads Qt's own modules.
    void imageOtherSchemes_data()
    {
        QTest::addColumn<QString>("source"); // %1 is a PNG on disk
        QTest::addColumn<bool>("loads");
        // file: paths, with or without a host part, and ftp are refused; an inline data: image is
        // allowed.
        QTest::newRow("file: avatar") << "file://%1" << false;
        QTest::newRow("file: with a host part") << "file://localhost%1" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/avatar.png" << false;
        QTest::newRow("data: image") << "data:image/png;base64,%2" << true;
    }
    void imageOtherSchemes()
    {
        QFETCH(QString, source);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("avatar.png"));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::cyan);
        // The image is saved to disk for the file: rows and encoded again in memory for the data:
        // row.
        QVERIFY(image.save(path, "PNG"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");

        // An empty override and an empty second argument give the default service addresses.
        const ContentPolicy policy = ContentPolicy::fromAddresses(ServiceAddresses::resolve({}, {}));
        ContentNetworkFactory factory(policy);
        // The interceptor applies the same policy to addresses that never reach the network
        // manager the factory builds, such as file:.
        ContentUrlInterceptor interceptor(policy);
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        engine.addUrlInterceptor(&interceptor);
        // %1 becomes the file path and %2 the base64 PNG; each row uses at most one of them.
        source.replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), QString::fromLatin1(png.toBase64()));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }").arg(source).toUtf8(), QUrl());
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        // Image.Null = 0, Ready = 1, Loading = 2
        QTRY_VERIFY_WITH_TIMEOUT(item->property("status").toInt() != 2, 5000);
        // The extra wait lets a late status change show up before the check.
        QTest::qWait(50);
        QCOMPARE(item->property("status").toInt() == 1, loads);
        // A refused image keeps a 0x0 source size.
        if (!loads)
            QCOMPARE(item->property("sourceSize").toSize(), QSize(0, 0));
        else
            QCOMPARE(item->property("sourceSize").toSize(), QSize(4, 4));
    }
};

QTEST_MAIN(TestContentPolicyLoading)
#include "test_content_policy_loading.moc"
