#pragma once
#include "client/state/message_lists.h"

#include <QObject>

namespace mirvane {

// Direct and group conversations: summaries, loaded messages with paging, and the
// conversation last shown.
class ConversationStore : public MessageLists {
    Q_OBJECT
    Q_PROPERTY(QString activeConversationId READ activeConversationId NOTIFY activeConversationIdChanged)
    Q_PROPERTY(mirvane::RecordMap summaries READ summaries NOTIFY summariesChanged)
public:
    explicit ConversationStore(QObject *parent = nullptr);

    QString activeConversationId() const { return m_activeConversationId; }
    const RecordMap &summaries() const { return m_summaries; }

    // Besides the shared message actions:
    Q_INVOKABLE void setActiveConversation(const QString &conversationId);
    void setConversationSummaries(const RecordList &summaries);
    Q_INVOKABLE void upsertConversationSummary(const QJsonObject &summary);
    Q_INVOKABLE void setConversationMessageReactions(const QString &conversationId, const QString &messageId,
                                                     const QJsonArray &reactions);
    // Summaries' member entries and last messages, and messages by or replying to the user.
    Q_INVOKABLE void updateUserProfile(const QString &userId, const QJsonObject &partial);
    Q_INVOKABLE void reset();

signals:
    void activeConversationIdChanged();
    void summariesChanged();

private:
    QString m_activeConversationId;
    RecordMap m_summaries;
};

// Applies a profile partial {authorDisplayName, authorAvatarUrl, authorUsername}
// to a conversation summary: the user's member entry and a last message the user
// wrote. True when anything changed.
bool applyUserProfileToSummary(QJsonObject &summary, const QString &userId, const QJsonObject &partial);

} // namespace mirvane
