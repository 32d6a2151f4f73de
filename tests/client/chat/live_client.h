/*
 * Wraps one ClientLayer built from in-memory storage and a single start link, and gives live tests
 * shortcuts into its services so they can read the chat list model and message store and drive
 * channel selection. The constructor records each stage the layer reports into `stages`, which
 * tests poll to learn when the layer is ready. Every accessor goes through `layer`, so they are
 * valid only while it is set. `show` follows the panel's order: server, then channel, then the
 * list's channel id, waiting for each store change before the next step.
 */
#pragma once
// A client UI as the host builds it, without a window, signed in by a handoff link, for
// the live tests of the chat panel against build/mirvane-devservice.
#include "client/chat/channel_message_list.h"
#include "client/client_layer.h"
#include "client/client_services.h"
#include "client/session/key_value_storage.h"
#include "client/state/channel_message_store.h"
#include "client/state/message_list_model.h"
#include "client/state/toast_store.h"
#include "client/app/workspace_page.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QTest>

namespace mirvane::test {

struct LiveClient {
    // Both storages are passed to the layer by address. They are declared before `layer`, so they
    // are destroyed after it.
    MemoryKeyValueStorage persistent;
    MemoryKeyValueStorage perRun;
    std::unique_ptr<ClientLayer> layer;
    // Every stage name the layer has reported, in the order it arrived; tests wait for entries
    // such as workspace-ready.
    QStringList stages;

    LiveClient(const QString &link, HostServices *host)
    {
        ClientLayerSetup setup;
        setup.persistentStorage = &persistent;
        setup.runStorage = &perRun;
        setup.startLinks = {link};
        setup.hostServices = host;
        layer = std::make_unique<ClientLayer>(std::move(setup));
        // The lambda captures `this`, so a LiveClient must stay at one address while the layer can
        // still emit.
        QObject::connect(layer.get(), &ClientLayer::stageReached, [this](const QString &stage) { stages << stage; });
    }

    ClientServices &services() const { return layer->services(); }
    ChannelMessageList &list() const { return services().channelMessageList(); }
    ChannelMessageStore &store() const { return services().channelMessages(); }
    MessageListModel &model() const { return *list().model(); }

    // Reads IdRole through the list's model, so the id reflects the list's row order rather than
    // the store's.
    QString idAt(int row) const { return model().data(model().index(row), MessageListModel::IdRole).toString(); }
    bool highlightedAt(int row) const
    {
        return model().data(model().index(row), MessageListModel::HighlightedRole).toBool();
    }
    std::optional<QJsonObject> message(const QString &channelId, const QString &id) const
    {
        const QJsonObject *found = store().findMessage(channelId, id);
        // Copies the found object so the result stays usable after the store changes; nullopt when
        // the channel or id is unknown.
        return found ? std::optional<QJsonObject>(*found) : std::nullopt;
    }
    QString field(const QString &channelId, const QString &id, const char *key) const
    {
        // A missing message and a missing key both give an empty string, which tests use to check
        // that a field such as pinnedAt has gone.
        return message(channelId, id).value_or(QJsonObject()).value(QLatin1String(key)).toString();
    }
    // "emoji:count" of each reaction the store holds for the message.
    QStringList reactions(const QString &channelId, const QString &id) const
    {
        QStringList out;
        // Entries keep the order of the stored array; a message without a reactions array gives an
        // empty list.
        for (const QJsonValue &entry : message(channelId, id).value_or(QJsonObject()).value("reactions").toArray())
            out << entry["key"].toString() + u':' + QString::number(entry["count"].toInt());
        return out;
    }
    QString lastToast() const
    {
        const QVariantList toasts = services().toasts().toasts();
        // Only the newest toast's message is read; with no toasts the result is an empty string.
        return toasts.isEmpty() ? QString() : toasts.last().toMap().value("message").toString();
    }

    // What the chat panel does when a channel is chosen in the sidebar.
    void show(const QString &serverId, const QString &channelId)
    {
        services().workspacePage().selectServer(serverId);
        // Waits up to 10 s for the workspace store to make the server active, so the channel is
        // selected only after that.
        QTRY_COMPARE_WITH_TIMEOUT(services().workspace().activeServerId(), serverId, 10000);
        services().workspacePage().selectChannel(channelId);
        QTRY_COMPARE_WITH_TIMEOUT(services().workspace().activeTextChannelId(), channelId, 10000);
        // Setting the list's channel comes last, after the workspace already names it as the
        // active text channel.
        list().setChannelId(channelId);
    }
};

} // namespace mirvane::test
