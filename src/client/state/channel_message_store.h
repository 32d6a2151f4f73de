/*
 * Declares the store QML binds to: four properties, each with its own change signal, expose the
 * reply targets, the queued jump, the highlighted message and the jump loading flag.
 * queueJumpTarget is not invokable, while the clearing and flag setters are, so QML can end a jump
 * but not queue one.
 */
#pragma once
#include "client/state/jump_target.h"
#include "client/state/message_lists.h"

#include <QObject>
#include <QVariant>
#include <optional>

namespace mirvane {

// Loaded messages of server text channels, their paging, reply targets and jumps.
class ChannelMessageStore : public MessageLists {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordMap replyTargets READ replyTargets NOTIFY replyTargetsChanged)
    Q_PROPERTY(QVariant pendingJumpTarget READ pendingJumpTargetValue NOTIFY pendingJumpTargetChanged)
    Q_PROPERTY(QString highlightedMessageId READ highlightedMessageId NOTIFY highlightedMessageIdChanged)
    Q_PROPERTY(bool jumpLoading READ jumpLoading NOTIFY jumpLoadingChanged)
public:
    explicit ChannelMessageStore(QObject *parent = nullptr);

    // A missing entry means no reply target.
    const RecordMap &replyTargets() const { return m_replyTargets; }
    const std::optional<JumpTarget> &pendingJumpTarget() const { return m_pendingJumpTarget; }
    // The QML form of pendingJumpTarget: invalid when no jump is queued.
    QVariant pendingJumpTargetValue() const;
    QString highlightedMessageId() const { return m_highlightedMessageId; }
    bool jumpLoading() const { return m_jumpLoading; }

    // Besides the shared message actions:
    using MessageLists::setMessageReactions;
    // Messages, replies to the user and reply targets by the user.
    Q_INVOKABLE void updateAuthorProfile(const QString &userId, const QJsonObject &partial);
    Q_INVOKABLE void setReplyTarget(const QString &channelId, const QJsonObject &message);
    Q_INVOKABLE void clearReplyTarget(const QString &channelId);
    void queueJumpTarget(const JumpTarget &target);
    Q_INVOKABLE void clearPendingJumpTarget();
    // An empty id clears the highlight.
    Q_INVOKABLE void setHighlightedMessageId(const QString &messageId);
    Q_INVOKABLE void setJumpLoading(bool jumpLoading);
    Q_INVOKABLE void reset();

signals:
    void replyTargetsChanged();
    void pendingJumpTargetChanged();
    void highlightedMessageIdChanged();
    void jumpLoadingChanged();

private:
    // Keyed by channel id, with at most one target per channel.
    RecordMap m_replyTargets;
    // Empty when no jump is queued.
    std::optional<JumpTarget> m_pendingJumpTarget;
    QString m_highlightedMessageId;
    // Within this class it turns on in queueJumpTarget and turns off only through setJumpLoading
    // or reset.
    bool m_jumpLoading = false;
};

} // namespace mirvane
