// The download command against the service program: what lands on disk is exactly what
// its storage holds, and failed or cancelled transfers leave nothing under the chosen name.
#include "host/transfers/attachment_downloader.h"
#include "support/await_task.h"
#include "support/devservice_process.h"
#include "support/storage_upload.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;
using namespace mirvane::host;

namespace {

// The fixed seed 42 gives the same bytes on every run, and bounded(256) draws from 0 to 255, so
// every byte value can occur in the payload.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A chooser that records the suggested name and answers with a fixed choice.
struct Chooser {
    SaveChoice choice;
    QStringList suggested;
    SaveFileChooser function()
    {
        // The lambda captures this, so the Chooser must outlive the downloader, and a change to
        // choice after function() is called still takes effect on the next download, which
        // cancellingFetchesNothing relies on.
        return [this](QString name) -> QCoro::Task<SaveChoice> {
            suggested << name;
            co_return choice;
        };
    }
};

// Hidden files are listed too, so a hidden temporary or partial file left beside the target would
// make the folder checks fail.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An unreadable or missing file gives an empty array, which can never equal the non-empty payload
// or the older contents.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// initTestCase starts the service once and uploads the payload once; accessUrl is then shared by
// the tests that need a real stored file.
class TestAttachmentDownload : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DevserviceProcess> service;
    // The payload is 700 * 1024 = 716800 bytes.
    QByteArray payload = randomBytes(700 * 1024);
    QString accessUrl;

private slots:
    void initTestCase()
    {
        service = std::make_unique<test::DevserviceProcess>();
        QVERIFY(service->running());
        test::RestActor mira(service->baseUrl());
        QVERIFY(!mira.login(QStringLiteral("mira")).isEmpty());
        // The first server in the list is used, and then the first of its channels whose type is
        // text.
        const QString serverId = mira.call("GET", "/servers").array().first()["id"].toString();
        QString channelId;
        for (const QJsonValue &channel : mira.call("GET", "/servers/" + serverId + "/channels").array()) {
            if (channel["type"].toString() == u"text") {
                channelId = channel["id"].toString();
                break;
            }
        }
        QVERIFY(!channelId.isEmpty());
        const QJsonObject session =
            mira.call("POST", "/channels/" + channelId + "/messages/attachments/upload-session",
                      QJsonObject{{"fileName", "blob.bin"}, {"contentType", "application/octet-stream"},
                                  {"size", payload.size()}})
                .object();
        // Integer division by 100 accepts any 2xx status; for example 204 / 100 gives 2.
        QCOMPARE(test::postForm(session["uploadUrl"].toString(), session["fields"].toObject(), payload) / 100, 2);
        const test::RestResult sent = mira.call(
            "POST", "/channels/" + channelId + "/messages",
            QJsonObject{{"content", ""},
                        {"attachments", QJsonArray{QJsonObject{{"objectKey", session["objectKey"]}, {"fileName", "blob.bin"}}}}});
        QCOMPARE(sent.status, 201);
        const QString messageId = sent.object()["id"].toString();
        const QString attachmentId = sent.object()["attachments"].toArray().first()["id"].toString();
        accessUrl = mira.call("GET", "/channels/" + channelId + "/messages/" + messageId + "/attachments/" +
                                         attachmentId + "/access-url")
                        .object()["url"]
                        .toString();
        // The access URL must point at the local service on the loopback address, so the download
        // never leaves this machine.
        QVERIFY(accessUrl.startsWith(u"http://127.0.0.1"));
    }

    void savesTheStoredBytesUnderTheChosenName()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("saved.bin"));
        Chooser chooser{{SaveChoice::Kind::Chosen, target}, {}};
        AttachmentDownloader downloader(chooser.function(), TransferSettings{});
        const auto result = test::awaitTask(downloader.download(accessUrl, QStringLiteral(" ../blob:final.bin ")), 20000);
        QVERIFY(result);
        QVERIFY2(result->ok(), qPrintable(result->error.value_or(QString())));
        QCOMPARE(result->value.toString(), target);
        QCOMPARE(chooser.suggested, QStringList{"_blob_final.bin"});
        QCOMPARE(contentsOf(target), payload);
        // The folder holds only the chosen file afterwards, so no temporary file from the transfer
        // is left next to it.
        QCOMPARE(entriesOf(folder.path()), QStringList{"saved.bin"});
    }

    void failedDownloadLeavesTheChosenFileAlone()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("keep.txt"));
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("older contents");
        existing.close();
        Chooser chooser{{SaveChoice::Kind::Chosen, target}, {}};
        AttachmentDownloader downloader(chooser.function(), TransferSettings{});
        // Putting an extra x at the start of the signature value makes the storage refuse the URL,
        // so the request itself fails.
        const QString forged = QString(accessUrl).replace(QStringLiteral("signature="), QStringLiteral("signature=x"));
        const auto result = test::awaitTask(downloader.download(forged, QStringLiteral("keep.txt")), 20000);
        QVERIFY(result);
        QCOMPARE(result->error, std::optional<QString>(QStringLiteral("Dosya indirilemedi.")));
        // The file chosen in the dialog already existed; the failed download must not truncate it
        // or replace its contents.
        QCOMPARE(contentsOf(target), QByteArray("older contents"));
        QCOMPARE(entriesOf(folder.path()), QStringList{"keep.txt"});
    }

    // The body breaks off half way: the transfer fails and nothing is left behind.
    void brokenTransferLeavesNoPartialFile()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // This local server reads the request, promises 100000 bytes, sends only 5000 of them and
        // then closes the connection, so the body ends 95000 bytes short.
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nContent-Type: application/octet-stream\r\n\r\n");
                socket->write(QByteArray(5000, 'x'));
                socket->flush();
                socket->disconnectFromHost();
            });
        });
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("partial.bin"));
        Chooser chooser{{SaveChoice::Kind::Chosen, target}, {}};
        AttachmentDownloader downloader(chooser.function(), TransferSettings{});
        const QString url = QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort());
        const auto result = test::awaitTask(downloader.download(url, QStringLiteral("partial.bin")), 20000);
        QVERIFY(result);
        QCOMPARE(result->error, std::optional<QString>(QStringLiteral("Dosya verisi okunamadı.")));
        // No file is left under the chosen name, and no partial or hidden file either.
        QCOMPARE(entriesOf(folder.path()), QStringList{});
    }

    void refusedBeforeTheDialog_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::newRow("ftp") << "ftp://127.0.0.1/f" << "Yalnızca http veya https dosyaları indirilebilir.";
        QTest::newRow("mailto") << "mailto:a@b.c" << "Yalnızca http veya https dosyaları indirilebilir.";
        // A malformed address gets a different error from a well-formed address with the wrong
        // scheme.
        QTest::newRow("not an address") << "http://exa mple.com/%zz" << "Geçersiz dosya bağlantısı.";
        // A relative path has no scheme or host, so it counts as an invalid link rather than a
        // wrong scheme.
        QTest::newRow("relative") << "/storage/x" << "Geçersiz dosya bağlantısı.";
    }
    void refusedBeforeTheDialog()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        // This target is never used, because every URL in the table is refused before the chooser
        // runs.
        Chooser chooser{{SaveChoice::Kind::Chosen, QStringLiteral("/nonexistent/x")}, {}};
        AttachmentDownloader downloader(chooser.function(), TransferSettings{});
        const auto result = test::awaitTask(downloader.download(url, QStringLiteral("x")));
        QVERIFY(result);
        QCOMPARE(result->error, std::optional<QString>(error));
        QVERIFY(chooser.suggested.isEmpty());
    }

    void cancellingFetchesNothing()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // A cancelled dialog counts as success with a null value, not as an error.
        Chooser chooser{{SaveChoice::Kind::Cancelled, {}}, {}};
        AttachmentDownloader downloader(chooser.function(), TransferSettings{});
        const auto result = test::awaitTask(
            downloader.download(QStringLiteral("http://127.0.0.1:%1/f").arg(server.serverPort()), QStringLiteral("f")));
        QVERIFY(result);
        QVERIFY(result->ok());
        QVERIFY(result->value.isNull());
        // The 100 ms wait gives a late connection time to arrive, so a request sent after
        // cancelling would show up as a pending connection.
        QTest::qWait(100);
        QVERIFY(!server.hasPendingConnections());

        // The same downloader is reused; its chooser now reports that the dialog itself failed,
        // which yields a separate error.
        chooser.choice = SaveChoice{SaveChoice::Kind::Failed, {}};
        const auto failed = test::awaitTask(downloader.download(accessUrl, QStringLiteral("f")));
        QCOMPARE(failed->error, std::optional<QString>(QStringLiteral("Kaydetme penceresi açılamadı.")));
    }

    void unwritableTargetFails()
    {
        // The folder does not exist, so the file cannot be written even though the download itself
        // succeeds.
        Chooser chooser{{SaveChoice::Kind::Chosen, QStringLiteral("/nonexistent-folder/x.bin")}, {}};
        AttachmentDownloader downloader(chooser.function(), TransferSettings{});
        const auto result = test::awaitTask(downloader.download(accessUrl, QStringLiteral("x.bin")), 20000);
        QVERIFY(result);
        QCOMPARE(result->error, std::optional<QString>(QStringLiteral("Dosya diske yazılamadı.")));
    }
};

QTEST_GUILESS_MAIN(TestAttachmentDownload)
#include "test_attachment_download.moc"
