#pragma once
#include "client/state/message_id_index.h"
#include "client/state/store_types.h"

#include <QJsonArray>
#include <QObject>
#include <QSet>

namespace mirvane {

// Loaded message lists keyed by channel or conversation, with their paging state:
// the part the channel message store and the conversation store share. Lists are
// oldest first and never hold two messages with one `id`. Besides one change signal
// per field it reports row-level changes so that list models update incrementally.
class MessageLists : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListMap messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(mirvane::FlagMap hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(mirvane::TextMap oldestId READ oldestId NOTIFY oldestIdChanged)
    Q_PROPERTY(mirvane::FlagMap loading READ loading NOTIFY loadingChanged)
public:
    // `keyMember` is the message member naming the list: "channelId" or "conversationId".
    explicit MessageLists(QString keyMember, QObject *parent = nullptr);

    const RecordListMap &messages() const { return m_messages; }
    const FlagMap &hasMore() const { return m_hasMore; }
    const TextMap &oldestId() const { return m_oldestId; }
    const FlagMap &loading() const { return m_loading; }

    RecordList messagesOf(const QString &key) const { return m_messages.value(key); }
    const QJsonObject *messageAt(const QString &key, int row) const;
    int countOf(const QString &key) const;
    bool hasMoreOf(const QString &key) const { return m_hasMore.value(key, false); }
    QString oldestIdOf(const QString &key) const { return m_oldestId.value(key); }
    bool isLoading(const QString &key) const { return m_loading.value(key, false); }
    // The listed message with that id, or null.
    const QJsonObject *findMessage(const QString &key, const QString &messageId) const;
    // Changes at every reset (sign-out): work started before it must not write here.
    quint64 generation() const { return m_generation; }

    // Replaces the list. Messages appended while the list was marked loading and
    // missing from the page are kept after it when they are not older than the
    // page: a page read before they existed must not drop them.
    void setMessages(const QString &key, const RecordList &page, bool hasMore, const QString &oldestId);
    // Older messages; those already listed are dropped.
    void prependMessages(const QString &key, const RecordList &page, bool hasMore, const QString &oldestId);
    // False when the message is already listed (or has no id or key).
    Q_INVOKABLE bool appendMessage(const QJsonObject &message);
    Q_INVOKABLE void updateMessage(const QJsonObject &message);
    Q_INVOKABLE void deleteMessage(const QString &key, const QString &messageId);
    Q_INVOKABLE void setLoading(const QString &key, bool loading);

protected:
    void setMessageReactions(const QString &key, const QString &messageId, const QJsonArray &reactions);
    // Every message by the user takes the partial's author members; every reply to
    // the user takes its display name and avatar.
    void applyAuthorProfileToMessages(const QString &userId, const QJsonObject &partial);
    void resetMessages();

signals:
    void messagesChanged();
    void hasMoreChanged();
    void oldestIdChanged();
    void loadingChanged();

    // Row-level changes of one list; an empty key in the reset pair means every list.
    void rowsAboutToBeInserted(const QString &key, int first, int last);
    void rowsInserted(const QString &key);
    void rowAboutToBeRemoved(const QString &key, int row);
    void rowRemoved(const QString &key);
    void rowChanged(const QString &key, int row);
    void listAboutToBeReset(const QString &key);
    void listReset(const QString &key);

private:
    int rowOf(const QString &key, const QString &messageId) const;
    bool lists(const QString &key, const QString &messageId) const { return rowOf(key, messageId) >= 0; }
    void setPaging(const QString &key, bool hasMore, const QString &oldestId);

    QString m_keyMember;
    RecordListMap m_messages;
    QHash<QString, MessageIdIndex> m_ids;
    FlagMap m_hasMore;
    TextMap m_oldestId;
    FlagMap m_loading;
    quint64 m_generation = 0;
    // Ids appended while a list was marked loading.
    QHash<QString, QSet<QString>> m_arrivedWhileLoading;
};

// Copies `authorDisplayName`, `authorAvatarUrl` and `authorUsername`, where the
// partial has them, into the message. True when anything changed.
bool applyAuthorMembers(QJsonObject &message, const QJsonObject &partial);
// The author members when the message is by `userId`, and the display name and
// avatar into its `replyTo` when that is by the user. True when anything changed.
bool applyAuthorProfile(QJsonObject &message, const QString &userId, const QJsonObject &partial);

} // namespace mirvane
