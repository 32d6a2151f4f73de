// The chat's reading side in two real clients (mira, who owns the server, and deniz)
// against build/mirvane-devservice with the demo data: the message list of #general and
// the item actions of mira's client reach the service, and what they change comes back to
// deniz's client through the hub. Each client does what the chat panel does: it shows the
// channel through the list object and acts through the objects the item calls.
#include "client/api/json_read.h"
#include "client/app/workspace_page.h"
#include "client/chat/channel_message_list.h"
#include "client/chat/message_actions.h"
#include "client/chat/reaction_actions.h"
#include "client/client_layer.h"
#include "client/client_services.h"
#include "client/host/host_protocol.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/session/key_value_storage.h"
#include "client/state/channel_message_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "client/realtime/live_service.h"
#include "host/transfers/attachment_downloader.h"
#include "support/await_task.h"
#include "live_client.h"
#include "support/devservice_process.h"
#include "support/in_memory_host_services.h"
#include "support/storage_upload.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace mirvane;

namespace {

using Client = test::LiveClient;

// The fixed seed 7 gives the same bytes on every run, so a failed comparison can be repeated.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which then fails the size comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value that is not an object, or lacks the key, gives an empty string.
QString text(const QJsonValue &value, const char *key) { return value.toObject().value(QLatin1String(key)).toString(); }

} // namespace

// One live service printing two handoff links serves the whole suite. The slots run in declaration
// order and share both clients, so later tests depend on what earlier ones left: the open channel,
// loaded pages, pins and seeded ids.
class TestChatLive : public QObject {
    Q_OBJECT

    test::LiveService m_live{{"--print-handoff", "mira", "--print-handoff", "deniz"}};
    // Two REST actors, signed in apart from the clients, post, seed and inspect data as each user.
    test::RestActor m_mira{m_live.baseUrl()};
    test::RestActor m_deniz{m_live.baseUrl()};
    // Only m_miraClient is given these host services, so only it can run the download command.
    testing::InMemoryHostServices m_host;
    QTemporaryDir m_downloads;
    QStringList m_suggestedNames;
    std::unique_ptr<host::AttachmentDownloader> m_downloader;
    // Declared after the service and the host services, so destroyed before them; cleanupTestCase
    // also resets them explicitly.
    std::unique_ptr<Client> m_miraClient, m_denizClient;
    QString m_server, m_general, m_other;
    QStringList m_seeded; // deniz's messages posted before the clients start, oldest first

    // Returns the new message id when the service answers 201, otherwise an empty string, which
    // callers check.
    QString post(test::RestActor &who, const QString &content)
    {
        const test::RestResult sent =
            who.call("POST", "/channels/" + m_general + "/messages", QJsonObject{{"content", content}});
        return sent.status == 201 ? text(sent.body, "id") : QString();
    }

private slots:
    void initTestCase()
    {
        // Fixes the language so translated toast texts compare equal on every machine.
        i18n::overrideSystemLanguageTag(std::optional<QString>(QStringLiteral("en-US")));
        QVERIFY(!m_mira.login("mira").isEmpty());
        QVERIFY(!m_deniz.login("deniz").isEmpty());
        // Picks the demo server by name; #general and the first other text channel are then taken
        // from its channel list.
        for (const QJsonValue &server : m_mira.call("GET", "/servers").array())
            if (text(server, "name") == u"Mirvane HQ")
                m_server = text(server, "id");
        QVERIFY(!m_server.isEmpty());
        for (const QJsonValue &channel : m_mira.call("GET", "/servers/" + m_server + "/channels").array()) {
            if (text(channel, "type") != u"text")
                continue;
            if (text(channel, "name") == u"general")
                m_general = text(channel, "id");
            else if (m_other.isEmpty())
                m_other = text(channel, "id");
        }
        QVERIFY(!m_general.isEmpty() && !m_other.isEmpty());

        // More than two pages, so the list has older ones to fetch.
        for (int i = 0; i < 120; ++i) {
            // 120 posts from m_deniz, kept oldest first, give the indices later tests use to
            // predict which rows the list holds.
            m_seeded << post(m_deniz, QStringLiteral("Backlog %1").arg(i));
            QVERIFY(!m_seeded.last().isEmpty());
        }

        // The host's download command as the desktop host runs it, with the save dialog
        // answered by the test.
        m_downloader = std::make_unique<host::AttachmentDownloader>(
            [this](QString suggested) -> QCoro::Task<host::SaveChoice> {
                // Records each suggested name, so the test can check the file name that reached
                // the dialog.
                m_suggestedNames << suggested;
                // Always picks saved.bin in the temporary folder, so the save dialog never waits
                // on a person.
                co_return host::SaveChoice{host::SaveChoice::Kind::Chosen, m_downloads.filePath("saved.bin")};
            },
            host::TransferSettings{});
        // Routes the downloadAttachmentToPath command to the downloader, passing url and fileName
        // from the command arguments.
        m_host.commandBridge.setTaskHandler(QString(hostproto::downloadAttachmentToPath), [this](QJsonObject args) {
            return m_downloader->download(args.value("url").toString(), args.value("fileName").toString());
        });

        // Both service and website URLs point at the live service before either client is built.
        qputenv("MIRVANE_SERVICE_URL", m_live.baseUrl().toUtf8());
        qputenv("MIRVANE_WEBSITE_URL", m_live.baseUrl().toUtf8());
        // Waits until the service has printed both handoff links, one for each --print-handoff
        // argument, in argument order.
        QTRY_COMPARE_WITH_TIMEOUT(m_live.outputLines().size(), 2, 10000);
        const QStringList links = m_live.outputLines();
        // Inside the host, the links come from the host.
        m_host.startLinks = QStringList{links.at(0)};
        // m_denizClient gets no host services at all.
        m_miraClient = std::make_unique<Client>(links.at(0), &m_host);
        m_denizClient = std::make_unique<Client>(links.at(1), nullptr);
        // Each client must reach workspace-ready within 20 s; on failure the message shows the
        // links and the stages seen so far.
        for (Client *client : {m_miraClient.get(), m_denizClient.get()})
            QTRY_VERIFY2_WITH_TIMEOUT(client->stages.contains("workspace-ready"),
                                      qPrintable(links.join(' ') + " / " + client->stages.join(' ')), 20000);
    }

    void openingLoadsTheNewestPageAndJoinsTheChannel()
    {
        Client &mira = *m_miraClient;
        QSignalSpy toBottom(&mira.list(), &ChannelMessageList::scrollToBottomRequested);
        mira.show(m_server, m_general);
        // The newest page fills exactly pageSize rows: the last row is the last seeded message and
        // the first row is pageSize messages back from it.
        QTRY_COMPARE_WITH_TIMEOUT(mira.model().rowCount(), ChannelMessageList::pageSize, 10000);
        QCOMPARE(mira.idAt(mira.model().rowCount() - 1), m_seeded.last());
        QCOMPARE(mira.idAt(0), m_seeded.at(m_seeded.size() - ChannelMessageList::pageSize));
        QVERIFY(mira.list().hasMore());
        QCOMPARE(mira.list().loadMode(), QStringLiteral("normal"));
        QTRY_VERIFY(!toBottom.isEmpty());
        // The service's group list for the user confirms the join; the group is named channel:
        // followed by the channel id.
        QTRY_VERIFY(m_live.groups(m_mira.userId()).contains("channel:" + m_general));

        m_denizClient->show(m_server, m_general);
        QTRY_COMPARE_WITH_TIMEOUT(m_denizClient->model().rowCount(), ChannelMessageList::pageSize, 10000);
        QTRY_VERIFY(m_live.groups(m_deniz.userId()).contains("channel:" + m_general));
    }

    void anotherUsersMessageArrives()
    {
        Client &mira = *m_miraClient;
        const int rows = mira.model().rowCount();
        const QString id = post(m_deniz, QStringLiteral("Fresh from deniz"));
        QVERIFY(!id.isEmpty());
        // A message posted over REST reaches m_miraClient's list as one new last row.
        QTRY_COMPARE_WITH_TIMEOUT(mira.model().rowCount(), rows + 1, 10000);
        QCOMPARE(mira.idAt(rows), id);
        QCOMPARE(mira.field(m_general, id, "content"), QStringLiteral("Fresh from deniz"));
    }

    void scrollingUpPagesBack()
    {
        Client &mira = *m_miraClient;
        const int rows = mira.model().rowCount();
        const QString top = mira.idAt(0);
        QSignalSpy inserted(&mira.list(), &ChannelMessageList::olderPageInserted);
        // Scrolled to 40 px from the top of a long list: near the top.
        mira.list().scrolled(20000, 40, 600);
        QTRY_COMPARE_WITH_TIMEOUT(inserted.size(), 1, 10000);
        QCOMPARE(inserted.first().at(0).toInt(), ChannelMessageList::pageSize);
        QCOMPARE(mira.model().rowCount(), rows + ChannelMessageList::pageSize);
        // The former top row moves down by exactly pageSize, and the new top is two pages back
        // from the newest seeded message.
        QCOMPARE(mira.model().rowOf(top), ChannelMessageList::pageSize);
        QCOMPARE(mira.idAt(0), m_seeded.at(m_seeded.size() - 2 * ChannelMessageList::pageSize));
        QVERIFY(mira.list().hasMore());
    }

    void editReachesTheOtherClient()
    {
        Client &mira = *m_miraClient;
        const QString id = post(m_mira, QStringLiteral("Typo hre"));
        // Both clients must hold the message before the edit, so the second one has a copy for the
        // change to update.
        QTRY_VERIFY_WITH_TIMEOUT(mira.message(m_general, id) && m_denizClient->message(m_general, id), 10000);
        const auto saved = test::awaitTask(mira.services().messageActions().saveEdit(m_general, id, "Typo here"), 10000);
        // Both that `saved` holds a value and that the value is true are required.
        QVERIFY(saved && *saved);
        QCOMPARE(mira.field(m_general, id, "content"), QStringLiteral("Typo here"));
        QTRY_COMPARE_WITH_TIMEOUT(m_denizClient->field(m_general, id, "content"), QStringLiteral("Typo here"), 10000);
        // The edit also sets editedAt, which the model exposes as EditedRole.
        QVERIFY(!m_denizClient->field(m_general, id, "editedAt").isEmpty());
        const int row = m_denizClient->model().rowOf(id);
        QVERIFY(m_denizClient->model().data(m_denizClient->model().index(row), MessageListModel::EditedRole).toBool());
    }

    void pinAndUnpinReachTheOtherClient()
    {
        Client &mira = *m_miraClient;
        const QString id = m_seeded.last();
        auto pinned = test::awaitTask(mira.services().messageActions().setPinned(m_general, id, true), 10000);
        QVERIFY(pinned && *pinned);
        // Each change of pin state shows its own toast in the acting client.
        QCOMPARE(mira.lastToast(), i18n::translate("chat.pinned"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_denizClient->field(m_general, id, "pinnedAt").isEmpty(), 10000);
        bool listed = false;
        // The pins listing, read as m_deniz, must include the message.
        for (const QJsonValue &pin : m_deniz.call("GET", "/channels/" + m_general + "/pins").array())
            listed = listed || text(pin, "id") == id;
        QVERIFY(listed);

        pinned = test::awaitTask(mira.services().messageActions().setPinned(m_general, id, false), 10000);
        QVERIFY(pinned && *pinned);
        QCOMPARE(mira.lastToast(), i18n::translate("chat.unpinned"));
        QTRY_VERIFY_WITH_TIMEOUT(m_denizClient->field(m_general, id, "pinnedAt").isEmpty(), 10000);
    }

    void reactionAddedAndRemoved()
    {
        Client &mira = *m_miraClient;
        const QString id = m_seeded.last();
        const reactions::ReactionScope scope{reactions::ReactionScope::Kind::Channel, m_general, m_server, {}};
        const reactions::ReactionRequest wave{QStringLiteral("👋"), {}};
        // Passing false adds the reaction; the later call with true removes it again.
        auto applied = test::awaitTask(mira.services().reactionActions().apply(scope, id, wave, false), 10000);
        QVERIFY(applied && *applied);
        QCOMPARE(mira.reactions(m_general, id), QStringList{"👋:1"});
        QTRY_COMPARE_WITH_TIMEOUT(m_denizClient->reactions(m_general, id), QStringList{"👋:1"}, 10000);
        // Deniz's client marks it as someone else's.
        const QJsonArray seen = m_denizClient->message(m_general, id)->value("reactions").toArray();
        // reactedByCurrentUser is false in m_deniz's copy, as only m_mira reacted.
        QVERIFY(!seen.first()["reactedByCurrentUser"].toBool());

        applied = test::awaitTask(mira.services().reactionActions().apply(scope, id, wave, true), 10000);
        QVERIFY(applied && *applied);
        QCOMPARE(mira.reactions(m_general, id), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(m_denizClient->reactions(m_general, id), QStringList(), 10000);
    }

    void reportingTwiceShowsTheNotice()
    {
        Client &mira = *m_miraClient;
        // Uses the second-newest seeded message, which no earlier test has reported.
        const QString id = m_seeded.at(m_seeded.size() - 2);
        MessageActions &actions = mira.services().messageActions();
        auto outcome = test::awaitTask(actions.submitReport(m_general, id, "Spam"), 10000);
        QVERIFY(outcome);
        QCOMPARE(*outcome, MessageActions::ReportOutcome::Sent);
        QCOMPARE(mira.lastToast(), i18n::translate("chat.reportSent"));
        // A second report of the same message is not an error: it comes back as AlreadySent with
        // its own toast.
        outcome = test::awaitTask(actions.submitReport(m_general, id, "Spam again"), 10000);
        QVERIFY(outcome);
        QCOMPARE(*outcome, MessageActions::ReportOutcome::AlreadySent);
        QCOMPARE(mira.lastToast(), i18n::translate("chat.reportAlreadySent"));
    }

    void deleteReachesTheOtherClient()
    {
        Client &mira = *m_miraClient;
        // Mira owns the server: she may delete deniz's message too.
        const QString id = post(m_deniz, QStringLiteral("Delete me"));
        QTRY_VERIFY_WITH_TIMEOUT(mira.message(m_general, id) && m_denizClient->message(m_general, id), 10000);
        const auto removed = test::awaitTask(mira.services().messageActions().deleteMessage(m_general, id), 10000);
        QVERIFY(removed && *removed);
        // Deletion shows as rowOf returning -1 in both clients' models.
        QTRY_COMPARE_WITH_TIMEOUT(mira.model().rowOf(id), -1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_denizClient->model().rowOf(id), -1, 10000);
        // The REST listing of the channel's messages must no longer contain the id.
        for (const QJsonValue &listed : m_deniz.call("GET", "/channels/" + m_general + "/messages").object()["messages"].toArray())
            QVERIFY(text(listed, "id") != id);
    }

    void pinnedMessageJumpShowsItsContext()
    {
        Client &mira = *m_miraClient;
        // An old message, far outside the pages the list holds.
        const QString id = m_seeded.at(10);
        const auto pinned = test::awaitTask(mira.services().messageActions().setPinned(m_general, id, true), 10000);
        QVERIFY(pinned && *pinned);

        // Chosen in the pins panel of another channel: the jump is queued, then #general opens.
        mira.show(m_server, m_other);
        // Waits for the other channel to finish loading, so the jump is queued while #general is
        // not shown.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.list().loading(), 10000);
        QSignalSpy toBottom(&mira.list(), &ChannelMessageList::scrollToBottomRequested);
        QSignalSpy toRow(&mira.list(), &ChannelMessageList::scrollToRowRequested);
        mira.store().queueJumpTarget(JumpTarget{m_server, m_general, id, QStringLiteral("reply")});
        mira.show(m_server, m_general);
        QTRY_VERIFY_WITH_TIMEOUT(mira.model().rowOf(id) >= 0 && !mira.list().loading(), 10000);
        const int row = mira.model().rowOf(id);
        // The context: the pinned message with the ones before and after it.
        QCOMPARE(mira.idAt(row - 1), m_seeded.at(9));
        QCOMPARE(mira.idAt(row + 1), m_seeded.at(11));
        QCOMPARE(mira.idAt(mira.model().rowCount() - 1), m_seeded.at(10 + ChannelMessageList::jumpContext));
        QTRY_VERIFY(mira.highlightedAt(row));
        QTRY_VERIFY(!toRow.isEmpty());
        QCOMPARE(toRow.last().at(0).toInt(), row);
        // A jump never asks to scroll to the bottom.
        QVERIFY(toBottom.isEmpty());
        // The highlight goes after its time, and the list stays where it is.
        QTRY_VERIFY_WITH_TIMEOUT(!mira.highlightedAt(row), ChannelMessageList::highlightMs + 3000);
        QVERIFY(toBottom.isEmpty());
    }

    void attachmentDownloadWritesTheStoredBytes()
    {
        Client &mira = *m_miraClient;
        // 300 KiB of repeatable random bytes.
        const QByteArray payload = randomBytes(300 * 1024);
        const QJsonObject session =
            m_deniz.call("POST", "/channels/" + m_general + "/messages/attachments/upload-session",
                         QJsonObject{{"fileName", "report.bin"}, {"contentType", "application/octet-stream"},
                                     {"size", payload.size()}})
                .object();
        // Uploads straight to the storage URL with the session's form fields; any 2xx status
        // passes.
        QCOMPARE(test::postForm(session["uploadUrl"].toString(), session["fields"].toObject(), payload, "report.bin") / 100, 2);
        const QJsonObject attachment{{"objectKey", session["objectKey"]}, {"fileName", "report.bin"}};
        const test::RestResult sent = m_deniz.call(
            "POST", "/channels/" + m_general + "/messages",
            QJsonObject{{"content", "The numbers"}, {"attachments", QJsonArray{attachment}}});
        QCOMPARE(sent.status, 201);
        const QString id = text(sent.body, "id");
        // The attachment id comes from the attachments array of the created message.
        const QString attachmentId = sent.object()["attachments"].toArray().first()["id"].toString();

        // Back at the bottom of the channel, the message arrives through the hub.
        mira.list().setChannelId(QString());
        // Clearing the channel and then setting it again replaces the previous test's jump
        // context, so the new message can arrive through the hub.
        mira.list().setChannelId(m_general);
        QTRY_VERIFY_WITH_TIMEOUT(mira.model().rowOf(id) >= 0, 10000);
        // download goes through the host command bridge to the downloader, which asks the scripted
        // save dialog for a path.
        mira.services().messageActions().download(m_general, id, attachmentId, "report.bin");
        // Success shows only as the fileSaved toast, waited for up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(mira.lastToast(), i18n::translate("chat.fileSaved"), 20000);
        QCOMPARE(m_suggestedNames, QStringList{"report.bin"});
        const QByteArray saved = contentsOf(m_downloads.filePath("saved.bin"));
        QCOMPARE(saved.size(), payload.size());
        QVERIFY(saved == payload);
        // The same bytes as the service's storage holds for the object.
        QDir objects(m_live.objectsFolder());
        bool stored = false;
        // Some file in the service's objects folder must hold exactly the downloaded bytes.
        for (const QString &name : objects.entryList(QDir::Files))
            stored = stored || contentsOf(objects.filePath(name)) == saved;
        QVERIFY(stored);
        // saved.bin must be the only file left in the download folder.
        QCOMPARE(QDir(m_downloads.path()).entryList(QDir::Files), QStringList{"saved.bin"});
    }

    void cleanupTestCase()
    {
        m_denizClient.reset();
        m_miraClient.reset();
        // The short wait lets events the clients queued while being destroyed run before the
        // service fixture goes.
        QTest::qWait(100);
    }
};

QTEST_MAIN(TestChatLive)
#include "test_chat_live.moc"
