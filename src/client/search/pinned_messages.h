#pragma once
#include "client/state/record_list_model.h"

#include <QObject>
#include <QString>
#include <memory>

#include <QCoroTask>

namespace mirvane {

class ChannelMessageStore;
class RestTransport;
class WorkspaceStore;

struct PinnedMessagesDependencies {
    RestTransport &rest;
    ChannelMessageStore &messages; // jumps, and the session a reply belongs to
    WorkspaceStore &workspace;     // the active server of a jump
};

// The pins panel of the chat panel: the channel's pinned messages, fetched while the panel
// is open whenever it opens, the channel changes or a pin changes.
class PinnedMessages : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    // Rows {id, authorDisplayName, time, excerpt}, in the service's order.
    Q_PROPERTY(mirvane::RecordListModel *pins READ pins CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    explicit PinnedMessages(PinnedMessagesDependencies dependencies, QObject *parent = nullptr);
    ~PinnedMessages() override;

    QString channelId() const { return m_channelId; }
    // Another channel closes the panel.
    void setChannelId(const QString &channelId);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    RecordListModel *pins() const { return m_model.get(); }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }

    Q_INVOKABLE void toggle() { setOpen(!m_open); }
    Q_INVOKABLE void close() { setOpen(false); }
    // Jumps the message list to the pinned message and closes the panel.
    Q_INVOKABLE void choose(const QString &messageId);
    // The same for the entry at a row of the list (keyboard choice).
    Q_INVOKABLE void chooseRow(int row);
    // A pin of `channelId` changed: the open panel of that channel fetches again.
    void pinChanged(const QString &channelId);

    QCoro::Task<void> reload();

signals:
    void channelIdChanged();
    void openChanged();
    void loadingChanged();
    void errorChanged();

private:
    void setLoading(bool loading);
    void setError(const QString &error);

    PinnedMessagesDependencies m_deps;
    QString m_channelId;
    bool m_open = false;
    bool m_loading = false;
    QString m_error;
    quint64 m_request = 0;
    std::unique_ptr<RecordListModel> m_model;
};

} // namespace mirvane
