#pragma once
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "client/state/record_list_model.h"

namespace mirvane {

class WorkspaceStore;

// What views need from C++ beyond the stores themselves: the open server and its channels,
// worked out once per store change (not per binding), and the notification centre's entry
// texts. Views reach it as "ViewRecords".
class ViewRecords : public QObject {
    Q_OBJECT
    // The active server's record, or null.
    Q_PROPERTY(QVariant activeServer READ activeServer NOTIFY activeServerChanged)
    // The active server's channels, in the store's order.
    Q_PROPERTY(mirvane::RecordListModel *activeChannels READ activeChannels CONSTANT)
    // The active channel (any kind) and the active text channel of the active server, or null.
    Q_PROPERTY(QVariant activeChannel READ activeChannel NOTIFY activeChannelChanged)
    Q_PROPERTY(QVariant activeTextChannel READ activeTextChannel NOTIFY activeChannelChanged)
    // The channel whose chat the centre shows: the active channel when it is a text
    // channel, else the active text channel; or null.
    Q_PROPERTY(QVariant chatChannel READ chatChannel NOTIFY activeChannelChanged)
    // Changes whenever a server or channel name may have changed; bindings that show names
    // from the workspace (the notification context line) read it to follow them.
    Q_PROPERTY(int workspaceRevision READ workspaceRevision NOTIFY workspaceRevisionChanged)
public:
    explicit ViewRecords(WorkspaceStore *workspace = nullptr, QObject *parent = nullptr);

    QVariant activeServer() const;
    RecordListModel *activeChannels() { return &m_activeChannels; }
    QVariant activeChannel() const;
    QVariant activeTextChannel() const;
    QVariant chatChannel() const;
    // A server button's letters: the upper-cased first letters of the name's first two
    // words ("Mirvane Studio Team" -> "MS").
    Q_INVOKABLE QString serverInitials(const QString &name) const;
    int workspaceRevision() const { return m_workspaceRevision; }

    // Notification centre entry texts in the current language.
    Q_INVOKABLE QString notificationKindKey(const QJsonObject &item) const;
    Q_INVOKABLE QString notificationHeadline(const QJsonObject &item) const;
    Q_INVOKABLE QString notificationPreview(const QJsonObject &item) const;
    Q_INVOKABLE QString notificationAvatarLetter(const QJsonObject &item) const;
    Q_INVOKABLE QString notificationContext(const QJsonObject &item) const;
    // The launcher badge: the count, or "99+" above 99.
    Q_INVOKABLE QString badgeText(int count) const;

signals:
    void activeServerChanged();
    void activeChannelChanged();
    void workspaceRevisionChanged();

private:
    void followServers();
    void followChannels();
    QVariant channelRecord(const QString &channelId) const;

    QPointer<WorkspaceStore> m_workspace;
    QJsonObject m_activeServer;
    RecordListModel m_activeChannels;
    int m_workspaceRevision = 0;
};

} // namespace mirvane
