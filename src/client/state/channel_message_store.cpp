#include "client/state/channel_message_store.h"

namespace mirvane {

ChannelMessageStore::ChannelMessageStore(QObject *parent) : QObject(parent), m_lists(QStringLiteral("channelId"))
{
    connect(&m_lists, &MessageLists::messagesChanged, this, &ChannelMessageStore::messagesChanged);
    connect(&m_lists, &MessageLists::hasMoreChanged, this, &ChannelMessageStore::hasMoreChanged);
    connect(&m_lists, &MessageLists::oldestIdChanged, this, &ChannelMessageStore::oldestIdChanged);
    connect(&m_lists, &MessageLists::loadingChanged, this, &ChannelMessageStore::loadingChanged);
}

QVariant ChannelMessageStore::pendingJumpTargetValue() const
{
    return m_pendingJumpTarget ? QVariant::fromValue(*m_pendingJumpTarget) : QVariant();
}

void ChannelMessageStore::setMessages(const QString &channelId, const RecordList &messages, bool hasMore,
                                      const QString &oldestId)
{
    m_lists.setMessages(channelId, messages, hasMore, oldestId);
}

void ChannelMessageStore::prependMessages(const QString &channelId, const RecordList &messages, bool hasMore,
                                          const QString &oldestId)
{
    m_lists.prependMessages(channelId, messages, hasMore, oldestId);
}

void ChannelMessageStore::appendMessage(const QJsonObject &message)
{
    m_lists.appendMessage(message);
}

void ChannelMessageStore::updateMessage(const QJsonObject &message)
{
    m_lists.updateMessage(message);
}

void ChannelMessageStore::setMessageReactions(const QString &channelId, const QString &messageId,
                                              const QJsonArray &reactions)
{
    m_lists.setMessageReactions(channelId, messageId, reactions);
}

void ChannelMessageStore::deleteMessage(const QString &channelId, const QString &messageId)
{
    m_lists.deleteMessage(channelId, messageId);
}

void ChannelMessageStore::updateAuthorProfile(const QString &userId, const QJsonObject &partial)
{
    m_lists.updateAuthorProfile(userId, partial);
    RecordMap targets = m_replyTargets;
    bool changed = false;
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        if (recordId(it.value(), u"authorId") == userId && applyAuthorMembers(it.value(), partial))
            changed = true;
    }
    if (changed) {
        m_replyTargets = std::move(targets);
        emit replyTargetsChanged();
    }
}

void ChannelMessageStore::setLoading(const QString &channelId, bool loading)
{
    m_lists.setLoading(channelId, loading);
}

void ChannelMessageStore::setReplyTarget(const QString &channelId, const QJsonObject &message)
{
    m_replyTargets.insert(channelId, message);
    emit replyTargetsChanged();
}

void ChannelMessageStore::clearReplyTarget(const QString &channelId)
{
    if (m_replyTargets.remove(channelId))
        emit replyTargetsChanged();
}

void ChannelMessageStore::queueJumpTarget(const JumpTarget &target)
{
    if (m_jumpLoading && m_pendingJumpTarget == target)
        return;
    m_pendingJumpTarget = target;
    emit pendingJumpTargetChanged();
    setJumpLoading(true);
}

void ChannelMessageStore::clearPendingJumpTarget()
{
    if (!m_pendingJumpTarget)
        return;
    m_pendingJumpTarget.reset();
    emit pendingJumpTargetChanged();
}

void ChannelMessageStore::setHighlightedMessageId(const QString &messageId)
{
    if (m_highlightedMessageId == messageId)
        return;
    m_highlightedMessageId = messageId;
    emit highlightedMessageIdChanged();
}

void ChannelMessageStore::setJumpLoading(bool jumpLoading)
{
    if (m_jumpLoading == jumpLoading)
        return;
    m_jumpLoading = jumpLoading;
    emit jumpLoadingChanged();
}

void ChannelMessageStore::reset()
{
    m_lists.reset();
    m_replyTargets.clear();
    emit replyTargetsChanged();
    clearPendingJumpTarget();
    setHighlightedMessageId(QString());
    setJumpLoading(false);
}

} // namespace mirvane
