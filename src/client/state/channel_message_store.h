#pragma once
#include "client/state/message_lists.h"

#include <QObject>
#include <QVariant>
#include <optional>

namespace mirvane {

// A message to scroll to once its channel is shown.
struct JumpTarget {
    Q_GADGET
    Q_PROPERTY(QString serverId MEMBER serverId)
    Q_PROPERTY(QString channelId MEMBER channelId)
    Q_PROPERTY(QString messageId MEMBER messageId)
    Q_PROPERTY(QString source MEMBER source)
public:
    QString serverId;
    QString channelId;
    QString messageId;
    QString source; // e.g. "notification"

    friend bool operator==(const JumpTarget &, const JumpTarget &) = default;
};

// Loaded messages of server text channels, their paging, reply targets and jumps.
class ChannelMessageStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListMap messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(mirvane::FlagMap hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(mirvane::TextMap oldestId READ oldestId NOTIFY oldestIdChanged)
    Q_PROPERTY(mirvane::FlagMap loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(mirvane::RecordMap replyTargets READ replyTargets NOTIFY replyTargetsChanged)
    Q_PROPERTY(QVariant pendingJumpTarget READ pendingJumpTargetValue NOTIFY pendingJumpTargetChanged)
    Q_PROPERTY(QString highlightedMessageId READ highlightedMessageId NOTIFY highlightedMessageIdChanged)
    Q_PROPERTY(bool jumpLoading READ jumpLoading NOTIFY jumpLoadingChanged)
public:
    explicit ChannelMessageStore(QObject *parent = nullptr);

    // The lists themselves, for list models and per-channel reads.
    MessageLists &lists() { return m_lists; }
    const MessageLists &lists() const { return m_lists; }

    const RecordListMap &messages() const { return m_lists.messages(); }
    const FlagMap &hasMore() const { return m_lists.hasMore(); }
    const TextMap &oldestId() const { return m_lists.oldestId(); }
    const FlagMap &loading() const { return m_lists.loading(); }
    // A missing entry means no reply target.
    const RecordMap &replyTargets() const { return m_replyTargets; }
    const std::optional<JumpTarget> &pendingJumpTarget() const { return m_pendingJumpTarget; }
    QVariant pendingJumpTargetValue() const;
    QString highlightedMessageId() const { return m_highlightedMessageId; }
    bool jumpLoading() const { return m_jumpLoading; }

    Q_INVOKABLE void setMessages(const QString &channelId, const mirvane::RecordList &messages, bool hasMore,
                                 const QString &oldestId);
    Q_INVOKABLE void prependMessages(const QString &channelId, const mirvane::RecordList &messages, bool hasMore,
                                     const QString &oldestId);
    Q_INVOKABLE void appendMessage(const QJsonObject &message);
    Q_INVOKABLE void updateMessage(const QJsonObject &message);
    Q_INVOKABLE void setMessageReactions(const QString &channelId, const QString &messageId,
                                         const QJsonArray &reactions);
    Q_INVOKABLE void deleteMessage(const QString &channelId, const QString &messageId);
    Q_INVOKABLE void updateAuthorProfile(const QString &userId, const QJsonObject &partial);
    Q_INVOKABLE void setLoading(const QString &channelId, bool loading);
    Q_INVOKABLE void setReplyTarget(const QString &channelId, const QJsonObject &message);
    Q_INVOKABLE void clearReplyTarget(const QString &channelId);
    void queueJumpTarget(const JumpTarget &target);
    Q_INVOKABLE void clearPendingJumpTarget();
    Q_INVOKABLE void setHighlightedMessageId(const QString &messageId);
    Q_INVOKABLE void setJumpLoading(bool jumpLoading);
    Q_INVOKABLE void reset();

signals:
    void messagesChanged();
    void hasMoreChanged();
    void oldestIdChanged();
    void loadingChanged();
    void replyTargetsChanged();
    void pendingJumpTargetChanged();
    void highlightedMessageIdChanged();
    void jumpLoadingChanged();

private:
    MessageLists m_lists;
    RecordMap m_replyTargets;
    std::optional<JumpTarget> m_pendingJumpTarget;
    QString m_highlightedMessageId;
    bool m_jumpLoading = false;
};

} // namespace mirvane
