// The composer against the real development service (demo seed): a message with a user
// mention, a reply and two attachments that another user reads back with the same bytes,
// and a slash command of the seed.
#include "client/api/json_read.h"
#include "client/api/message_api.h"
#include "client/api/message_pages.h"
#include "client/api/presigned_upload.h"
#include "client/api/rest_client.h"
#include "client/api/server_api.h"
#include "client/composer/composer.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/state/store_types.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "client/realtime/live_service.h"
#include "client/realtime/live_sign_in.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

namespace {

// Client bundles one signed-in user's REST session, stores and composer. Members are built in
// declaration order, so session exists before auth and rest use it, and network exists before the
// composer's upload callback can reach it.
struct Client {
    test::SessionFixture session;
    RestClient rest;
    AuthStore auth{session.session, session.storage};
    WorkspaceStore workspace;
    ChannelMessageStore messages;
    HubStatusStore hubStatus;
    ToastStore toasts;
    QNetworkAccessManager network;
    QStringList typed;
    // The first callback dereferences auth.user(), so it only works after sign-in. The second
    // records every channel id it is given in typed. The third uploads through a presigned POST on
    // this client's own network manager.
    Composer composer{ComposerDependencies{
        rest, workspace, messages, hubStatus, toasts, [this] { return recordId(*auth.user()); },
        [this](const QString &channelId) { typed << channelId; },
        [this](UploadSession upload, QString path, QString fileName) {
            return uploadViaPresignedPost(network, std::move(upload), std::move(path), std::move(fileName));
        }}};

    // Both the session fixture and the REST client point at the live service's API base. The
    // constructor then signs the named seed user in before any test step runs.
    Client(test::LiveService &live, const QString &username)
        : session(live.apiBase()), rest(session.session, live.apiBase())
    {
        test::signInLive(live, username, session, auth, rest, workspace);
    }

    // Opens the server whose commands the seed registered, at its "design" channel.
    QString openDesign()
    {
        // Servers are scanned in store order, and any server without registered commands is
        // skipped. A server with commands but no "design" channel does not end the search; the
        // loop moves on to the next server.
        for (const QJsonObject &server : workspace.servers()) {
            const QString id = recordId(server);
            const QList<QJsonObject> commands = json::objects(test::awaitTask(serverApi::getCommands(rest, id))->body);
            if (commands.isEmpty())
                continue;
            // Commands, members, roles and channels are loaded and the server is made active
            // before the channel lookup. The composer resolves commands and mentions from these
            // store entries.
            workspace.setCommands(id, commands);
            workspace.setMembers(id, json::objects(test::awaitTask(serverApi::getMembers(rest, id))->body));
            workspace.setRoles(id, json::objects(test::awaitTask(serverApi::getRoles(rest, id))->body));
            workspace.setChannels(id, json::objects(test::awaitTask(serverApi::getChannels(rest, id))->body));
            workspace.setActiveServer(id);
            for (const QJsonObject &channel : workspace.channels().value(id))
                if (json::text(channel, u"name") == u"design")
                    return recordId(channel);
        }
        // An empty id means no server with commands had a "design" channel. The first test treats
        // this as failure.
        return {};
    }

    QList<QJsonObject> newest(const QString &channelId)
    {
        // Only the first page that getMessages returns is read. The tests take its last entry as
        // the most recent message.
        return readMessagePage(test::awaitTask(messageApi::getMessages(rest, channelId))->body).messages;
    }

    bool sendAndWait()
    {
        // send() returns before the request finishes, so this polls sending() for up to 10 s. It
        // returns false on timeout.
        composer.send();
        return QTest::qWaitFor([this] { return !composer.sending(); }, 10000);
    }

    QByteArray fetch(const QString &url)
    {
        // The reply is owned by the unique_ptr and deleted on return. The wait is skipped when the
        // reply already finished before the spy could see the signal.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        return reply->readAll();
    }
};

QString lastToast(const ToastStore &toasts)
{
    // Toast entries are variant maps. An empty string means no toast was raised, which the tests
    // use to assert a clean send.
    return toasts.toasts().isEmpty() ? QString() : toasts.toasts().last().toMap().value("message").toString();
}

} // namespace

class TestComposerLive : public QObject {
    Q_OBJECT
    test::LiveService m_live;

private slots:
    // The language is pinned so that translated toast text does not depend on the machine's
    // locale.
    void initTestCase() { i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US"))); }

    void messageWithMentionReplyAndAttachmentsReachesAnotherUser()
    {
        Client mira(m_live, "mira");
        Client deniz(m_live, "deniz");
        const QString channelId = mira.openDesign();
        QVERIFY(!channelId.isEmpty());
        // Deniz also opens the server so that his stores hold its commands, members and channels
        // before his composer sends.
        deniz.openDesign();
        mira.composer.setChannelId(channelId);

        // Deniz writes first; Mira answers him.
        deniz.composer.setChannelId(channelId);
        // Caret 11 is the end of "first words".
        deniz.composer.setValue(QStringLiteral("first words"), 11);
        QVERIFY(deniz.sendAndWait());
        QCOMPARE(lastToast(deniz.toasts), QString());
        // Mira reads through her own session, which shows that Deniz's message reached another
        // user. Its last entry becomes her reply target.
        const QList<QJsonObject> before = mira.newest(channelId);
        QVERIFY(!before.isEmpty());
        QCOMPARE(json::text(before.last(), u"content"), QStringLiteral("first words"));
        const QJsonObject target = before.last();
        // The reply target lives in the message store, not the composer. A successful send clears
        // it, as checked below with hasReply.
        mira.messages.setReplyTarget(channelId, target);

        QTemporaryDir dir;
        // An 8×8 PNG and a text file of "composer bytes\n" repeated 100 times (15 × 100 = 1500
        // bytes) are the two attachments.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString imagePath = dir.filePath("dot.png");
        QVERIFY(image.save(imagePath));
        const QString notePath = dir.filePath("notes.txt");
        QFile note(notePath);
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(QByteArray("composer bytes\n").repeated(100));
        note.close();
        mira.composer.addFiles({QUrl::fromLocalFile(imagePath), QUrl::fromLocalFile(notePath)});
        QCOMPARE(mira.composer.attachmentCount(), 2);

        // Caret 9 is the end of "look @den", so the mention query is "den". Suggestion 0 is
        // expected to be Deniz, and his label is encoded as <@id>.
        mira.composer.setValue("look @den", 9);
        QVERIFY(mira.composer.mentionOpen());
        mira.composer.applyMentionSuggestion(0);
        const QString denizId = recordId(*deniz.auth.user());
        QVERIFY2(mira.composer.encoded().contains("<@" + denizId + ">"), qPrintable(mira.composer.encoded()));
        QVERIFY(mira.sendAndWait());
        QCOMPARE(lastToast(mira.toasts), QString());
        // After a successful send the text, the attachments and the reply target are all cleared.
        QCOMPARE(mira.composer.text(), QString());
        QCOMPARE(mira.composer.attachmentCount(), 0);
        QVERIFY(!mira.composer.hasReply());

        // The content arrives in the encoded mention form, not as the label Mira saw.
        const QJsonObject sent = deniz.newest(channelId).last();
        QCOMPARE(json::text(sent, u"content"), "look <@" + denizId + ">");
        QVERIFY(!json::object(sent, u"replyTo").isEmpty());
        const QList<QJsonObject> files = json::objects(sent, u"attachments");
        QCOMPARE(files.size(), 2);
        QFile imageFile(imagePath);
        QVERIFY(imageFile.open(QIODevice::ReadOnly));
        // The expected image bytes come from the saved file rather than the QImage, so the
        // comparison does not depend on PNG encoding. Both lists are compared in the order the
        // files were added.
        const QList<QByteArray> expected{imageFile.readAll(), QByteArray("composer bytes\n").repeated(100)};
        for (int i = 0; i < 2; ++i) {
            // Deniz asks the API for each attachment's access URL. He then downloads the bytes
            // with a plain GET on his network manager.
            const ApiReply access = *test::awaitTask(
                messageApi::getAttachmentAccessUrl(deniz.rest, channelId, recordId(sent), recordId(files.at(i))));
            QVERIFY(access.ok());
            QCOMPARE(deniz.fetch(json::text(access.body.toObject(), u"url")), expected.at(i));
        }
    }

    void slashCommandsRunAndAmbiguousOnesAreRefused()
    {
        Client mira(m_live, "mira");
        const QString channelId = mira.openDesign();
        mira.composer.setChannelId(channelId);
        // Two bots register "poll".
        mira.composer.setValue("/poll lunch?", 12);
        QVERIFY(mira.sendAndWait());
        QCOMPARE(lastToast(mira.toasts), i18n::translate(QStringLiteral("chat.command.ambiguous")));

        // Caret 17 is the end of "/echo hello there". Only one echo command exists, so it resolves
        // without a choice.
        mira.composer.setValue("/echo hello there", 17);
        QVERIFY(mira.composer.resolvedCommand());
        QVERIFY(mira.sendAndWait());
        QCOMPARE(mira.composer.text(), QString());
        // The toast count stays at 1, the earlier ambiguity toast, so running echo raised none.
        QCOMPARE(mira.toasts.toasts().size(), 1);
    }
};

QTEST_MAIN(TestComposerLive)
#include "test_composer_live.moc"
