#pragma once
#include "client/state/message_lists.h"

#include <QObject>

namespace mirvane {

// Direct and group conversations: summaries, loaded messages with paging, and the
// conversation last shown.
class ConversationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeConversationId READ activeConversationId NOTIFY activeConversationIdChanged)
    Q_PROPERTY(mirvane::RecordMap summaries READ summaries NOTIFY summariesChanged)
    Q_PROPERTY(mirvane::RecordListMap messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(mirvane::FlagMap hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(mirvane::TextMap oldestId READ oldestId NOTIFY oldestIdChanged)
    Q_PROPERTY(mirvane::FlagMap loading READ loading NOTIFY loadingChanged)
public:
    explicit ConversationStore(QObject *parent = nullptr);

    MessageLists &lists() { return m_lists; }
    const MessageLists &lists() const { return m_lists; }

    QString activeConversationId() const { return m_activeConversationId; }
    const RecordMap &summaries() const { return m_summaries; }
    const RecordListMap &messages() const { return m_lists.messages(); }
    const FlagMap &hasMore() const { return m_lists.hasMore(); }
    const TextMap &oldestId() const { return m_lists.oldestId(); }
    const FlagMap &loading() const { return m_lists.loading(); }

    Q_INVOKABLE void setActiveConversation(const QString &conversationId);
    void setConversationSummaries(const RecordList &summaries);
    Q_INVOKABLE void upsertConversationSummary(const QJsonObject &summary);
    void setMessages(const QString &conversationId, const RecordList &messages, bool hasMore,
                     const QString &oldestId);
    void prependMessages(const QString &conversationId, const RecordList &messages, bool hasMore,
                         const QString &oldestId);
    Q_INVOKABLE void appendMessage(const QJsonObject &message);
    Q_INVOKABLE void updateMessage(const QJsonObject &message);
    Q_INVOKABLE void setConversationMessageReactions(const QString &conversationId, const QString &messageId,
                                                     const QJsonArray &reactions);
    Q_INVOKABLE void deleteMessage(const QString &conversationId, const QString &messageId);
    Q_INVOKABLE void updateUserProfile(const QString &userId, const QJsonObject &partial);
    Q_INVOKABLE void setLoading(const QString &conversationId, bool loading);
    Q_INVOKABLE void reset();

signals:
    void activeConversationIdChanged();
    void summariesChanged();
    void messagesChanged();
    void hasMoreChanged();
    void oldestIdChanged();
    void loadingChanged();

private:
    MessageLists m_lists;
    QString m_activeConversationId;
    RecordMap m_summaries;
};

// Applies a profile partial {authorDisplayName, authorAvatarUrl, authorUsername}
// to a conversation summary: the user's member entry and a last message the user
// wrote. True when anything changed.
bool applyUserProfileToSummary(QJsonObject &summary, const QString &userId, const QJsonObject &partial);

} // namespace mirvane
