/*
 * Declares the workspace store and the paging state of its member directory, both exposed to QML
 * through properties whose NOTIFY signals are the ones the store's setters emit. Lists and maps
 * are read through const accessors, while changes go only through the setters and Q_INVOKABLE
 * methods, so every change is followed by its signal.
 */
#pragma once
#include "client/state/record_list_model.h"
#include "client/state/store_types.h"

#include <QObject>
#include <optional>

namespace mirvane {

// Paging state of one server's member directory.
struct MemberDirectoryState {
    // Q_GADGET lets QML read nextCursor and loading on the values held in the state map.
    Q_GADGET
    Q_PROPERTY(QString nextCursor READ nextCursorText)
    Q_PROPERTY(bool loading MEMBER loading)
public:
    // Holds nothing when the last page carried no nextCursor; nextCursorText shows that as an
    // empty string, so QML sees an absent cursor and an empty one alike.
    std::optional<QString> nextCursor;
    bool loading = false;

    QString nextCursorText() const { return nextCursor.value_or(QString()); }
    // The defaulted equality compares both fields; setDirectoryState uses it to skip storing and
    // signalling a state that did not change.
    friend bool operator==(const MemberDirectoryState &, const MemberDirectoryState &) = default;
};
using MemberDirectoryStateMap = QHash<QString, MemberDirectoryState>;

// Everything known about the user's servers: the server list and, per server, its
// categories, channels, members, member directory, roles and commands, plus the
// active server and channels. Every change replaces the changed list or map.
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordList servers READ servers NOTIFY serversChanged)
    // The server list as a model for the rail.
    Q_PROPERTY(mirvane::RecordListModel *serverModel READ serverModel CONSTANT)
    Q_PROPERTY(QString activeServerId READ activeServerId NOTIFY activeServerIdChanged)
    Q_PROPERTY(mirvane::RecordListMap categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(mirvane::RecordListMap channels READ channels NOTIFY channelsChanged)
    Q_PROPERTY(mirvane::RecordListMap members READ members NOTIFY membersChanged)
    Q_PROPERTY(mirvane::RecordListMap memberDirectory READ memberDirectory NOTIFY memberDirectoryChanged)
    Q_PROPERTY(mirvane::MemberDirectoryStateMap memberDirectoryState READ memberDirectoryState NOTIFY
                   memberDirectoryStateChanged)
    Q_PROPERTY(mirvane::RecordListMap roles READ roles NOTIFY rolesChanged)
    Q_PROPERTY(mirvane::RecordListMap commands READ commands NOTIFY commandsChanged)
    Q_PROPERTY(QString activeChannelId READ activeChannelId NOTIFY activeChannelIdChanged)
    Q_PROPERTY(QString activeTextChannelId READ activeTextChannelId NOTIFY activeTextChannelIdChanged)
public:
    // The constructor ties serversChanged to the server model, so the model needs no separate
    // updates.
    explicit WorkspaceStore(QObject *parent = nullptr);

    // The list and map accessors return references into the store, so a caller that keeps one sees
    // later replacements.
    const RecordList &servers() const { return m_servers; }
    // The model is a member owned by the store and lives as long as it does.
    RecordListModel *serverModel() { return &m_serverModel; }
    QString activeServerId() const { return m_activeServerId; }
    const RecordListMap &categories() const { return m_categories; }
    const RecordListMap &channels() const { return m_channels; }
    const RecordListMap &members() const { return m_members; }
    const RecordListMap &memberDirectory() const { return m_memberDirectory; }
    const MemberDirectoryStateMap &memberDirectoryState() const { return m_memberDirectoryState; }
    const RecordListMap &roles() const { return m_roles; }
    const RecordListMap &commands() const { return m_commands; }
    QString activeChannelId() const { return m_activeChannelId; }
    QString activeTextChannelId() const { return m_activeTextChannelId; }

    // A missing entry reads as {no cursor, not loading}.
    MemberDirectoryState memberDirectoryStateOf(const QString &serverId) const
    {
        // value() yields a default-constructed state for an unknown server without inserting it.
        return m_memberDirectoryState.value(serverId);
    }

    // Replaces the whole list and always emits, even for an equal list.
    void setServers(const RecordList &servers);
    Q_INVOKABLE void addServer(const QJsonObject &server);
    Q_INVOKABLE void updateServer(const QJsonObject &server);
    Q_INVOKABLE void removeServer(const QString &serverId);
    // Also picks the server's first loaded text channel as both active channels.
    Q_INVOKABLE void setActiveServer(const QString &serverId);
    // These per-server setters replace one server's list and always emit, even when the list is
    // unchanged.
    void setCategories(const QString &serverId, const RecordList &categories);
    void setChannels(const QString &serverId, const RecordList &channels);
    void setMembers(const QString &serverId, const RecordList &members);
    void setRoles(const QString &serverId, const RecordList &roles);
    void setCommands(const QString &serverId, const RecordList &commands);
    Q_INVOKABLE void addCategory(const QJsonObject &category);
    Q_INVOKABLE void addChannel(const QJsonObject &channel);
    // `page` is a Member directory page {members, nextCursor}.
    Q_INVOKABLE void setMemberDirectoryPage(const QString &serverId, const QJsonObject &page);
    // Merges by userId into what is already loaded, replacing known users in place.
    Q_INVOKABLE void appendMemberDirectoryPage(const QString &serverId, const QJsonObject &page);
    // The cursor is kept; only the loading flag changes, and nothing is emitted when it is already
    // that value.
    Q_INVOKABLE void setMemberDirectoryLoading(const QString &serverId, bool loading);
    Q_INVOKABLE void updateMemberRoles(const QString &serverId, const QString &userId, const QStringList &roleIds);
    Q_INVOKABLE void updateMemberMute(const QString &serverId, const QString &userId, bool isMuted);
    Q_INVOKABLE void updateMemberTextMute(const QString &serverId, const QString &userId, bool isTextMuted);
    // An empty time clears the timeout.
    Q_INVOKABLE void updateMemberTimeout(const QString &serverId, const QString &userId,
                                         const QString &timedOutUntil);
    Q_INVOKABLE void updateMemberMentionsEnabled(const QString &serverId, const QString &userId, bool enabled);
    // Takes no server id: the status is written into the user's entry in every server.
    Q_INVOKABLE void updateMemberStatus(const QString &userId, const QString &status);
    // `partial` may hold displayName, avatarUrl and username.
    Q_INVOKABLE void updateMemberProfile(const QString &userId, const QJsonObject &partial);
    Q_INVOKABLE void setActiveChannel(const QString &channelId);
    Q_INVOKABLE void setActiveTextChannel(const QString &channelId);
    // Empties every list and map and clears the active ids.
    Q_INVOKABLE void reset();

signals:
    // Each map signal covers the whole map, so listeners are not told which server changed.
    void serversChanged();
    void activeServerIdChanged();
    void categoriesChanged();
    void channelsChanged();
    void membersChanged();
    void memberDirectoryChanged();
    void memberDirectoryStateChanged();
    void rolesChanged();
    void commandsChanged();
    void activeChannelIdChanged();
    void activeTextChannelIdChanged();

private:
    // Applies `patch` to the user's entry in the server's member list and directory.
    void patchMember(const QString &serverId, const QString &userId, const QJsonObject &patch);
    // Stores and signals only when the state differs from the stored one or none is stored yet.
    void setDirectoryState(const QString &serverId, MemberDirectoryState state);
    // Private so that callers outside go through setActiveServer, which also moves the active
    // channels.
    void setActiveServerId(const QString &serverId);

    RecordList m_servers;
    RecordListModel m_serverModel;
    QString m_activeServerId;
    RecordListMap m_categories;
    // Maps are keyed by server id; addCategory and addChannel take the key from the record's
    // serverId.
    RecordListMap m_channels;
    RecordListMap m_members;
    RecordListMap m_memberDirectory;
    // Holds an entry only for servers whose directory was paged or marked loading.
    MemberDirectoryStateMap m_memberDirectoryState;
    RecordListMap m_roles;
    RecordListMap m_commands;
    // setActiveServer sets this and the active text channel to the same id, while their own
    // setters let them differ later.
    QString m_activeChannelId;
    QString m_activeTextChannelId;
};

// The id of the first channel of type `text` in the list, or empty.
QString firstTextChannelId(const RecordList &channels);

} // namespace mirvane
