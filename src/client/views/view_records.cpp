/*
 * Mirrors the WorkspaceStore's active server and that server's channel list into cached values
 * that QML binds to, recomputed on store signals rather than per binding. followServers finds the
 * active server record and then always runs followChannels, which reloads the channel model,
 * announces the active channels and bumps the revision counter. The active-channel getters look
 * ids up in that cached model, so they only find channels of the active server. The notification
 * helpers forward to notificationEntry, with the context line also given the workspace's servers
 * and channels.
 */
#include "client/views/view_records.h"

#include "client/state/notification_entry_text.h"
#include "client/state/store_types.h"
#include "client/state/workspace_store.h"

#include <QStringList>

namespace mirvane {

ViewRecords::ViewRecords(WorkspaceStore *workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
    // Without a store nothing is connected and followServers never runs, so the server stays empty
    // and the channel model stays as constructed.
    if (!workspace)
        return;
    connect(workspace, &WorkspaceStore::serversChanged, this, &ViewRecords::followServers);
    connect(workspace, &WorkspaceStore::activeServerIdChanged, this, &ViewRecords::followServers);
    connect(workspace, &WorkspaceStore::channelsChanged, this, &ViewRecords::followChannels);
    connect(workspace, &WorkspaceStore::activeChannelIdChanged, this, &ViewRecords::activeChannelChanged);
    connect(workspace, &WorkspaceStore::activeTextChannelIdChanged, this, &ViewRecords::activeChannelChanged);
    // Initial sync, so the properties hold the current state before any store signal arrives.
    followServers();
}

void ViewRecords::followServers()
{
    QJsonObject active;
    const QString activeId = m_workspace->activeServerId();
    for (const QJsonObject &server : m_workspace->servers()) {
        // An empty active id matches no server, so `active` stays an empty object and activeServer
        // reads as null.
        if (!activeId.isEmpty() && recordId(server) == activeId) {
            active = server;
            break;
        }
    }
    // Only a real change emits; followChannels still runs in either case.
    if (active != m_activeServer) {
        m_activeServer = active;
        emit activeServerChanged();
    }
    followChannels();
}

void ViewRecords::followChannels()
{
    // With no matching key the lookup yields an empty list, so an empty or unknown server clears
    // the model.
    m_activeChannels.setRecords(m_workspace->channels().value(recordId(m_activeServer)));
    // Emitted on every reload, because channel records can change while the active ids stay the
    // same.
    emit activeChannelChanged();
    // Incremented on every server or channel change, so bindings that read it re-run and pick up
    // renamed servers or channels.
    ++m_workspaceRevision;
    emit workspaceRevisionChanged();
}

QVariant ViewRecords::activeServer() const
{
    // An empty record becomes an invalid QVariant, which QML sees as null.
    return m_activeServer.isEmpty() ? QVariant() : QVariant::fromValue(m_activeServer);
}

QVariant ViewRecords::channelRecord(const QString &channelId) const
{
    if (channelId.isEmpty())
        return {};
    // Linear scan in the model's order; the first record with the id wins.
    for (const QJsonObject &channel : m_activeChannels.records()) {
        if (recordId(channel) == channelId)
            return QVariant::fromValue(channel);
    }
    return {};
}

QVariant ViewRecords::activeChannel() const
{
    return m_workspace ? channelRecord(m_workspace->activeChannelId()) : QVariant();
}

QVariant ViewRecords::activeTextChannel() const
{
    return m_workspace ? channelRecord(m_workspace->activeTextChannelId()) : QVariant();
}

QVariant ViewRecords::chatChannel() const
{
    const QVariant active = activeChannel();
    // A non-text active channel, such as a voice channel, falls back to the active text channel.
    if (active.isValid() && active.value<QJsonObject>().value(u"type").toString() == u"text")
        return active;
    return activeTextChannel();
}

QString ViewRecords::serverInitials(const QString &name) const
{
    // simplified() collapses runs of whitespace, so "  Mirvane   studio " splits into two words
    // and yields "MS".
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString &word = words.at(i);
        // The first character as the reader sees it: keep a surrogate pair together.
        letters += word.left(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1);
    }
    return letters.toUpper();
}

QString ViewRecords::notificationKindKey(const QJsonObject &item) const { return notificationEntry::kindLabelKey(item); }

QString ViewRecords::notificationHeadline(const QJsonObject &item) const { return notificationEntry::headline(item); }

QString ViewRecords::notificationPreview(const QJsonObject &item) const { return notificationEntry::preview(item); }

QString ViewRecords::notificationAvatarLetter(const QJsonObject &item) const
{
    return notificationEntry::avatarLetter(item);
}

QString ViewRecords::notificationContext(const QJsonObject &item) const
{
    // Without a store the context line is built from empty server and channel lists.
    if (!m_workspace)
        return notificationEntry::contextLine(item, {}, {});
    return notificationEntry::contextLine(item, m_workspace->servers(), m_workspace->channels());
}

QString ViewRecords::badgeText(int count) const { return notificationEntry::badgeText(count); }

} // namespace mirvane
