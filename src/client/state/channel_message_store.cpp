/*
 * Adds per-channel reply targets and jump state on top of the shared MessageLists. The setters
 * emit only on a real change, except setReplyTarget. reset clears the messages and every piece of
 * this state.
 */
#include "client/state/channel_message_store.h"

namespace mirvane {

ChannelMessageStore::ChannelMessageStore(QObject *parent) : MessageLists(QStringLiteral("channelId"), parent) {}

QVariant ChannelMessageStore::pendingJumpTargetValue() const
{
    // With no pending jump, QML gets an invalid QVariant.
    return m_pendingJumpTarget ? QVariant::fromValue(*m_pendingJumpTarget) : QVariant();
}

void ChannelMessageStore::updateAuthorProfile(const QString &userId, const QJsonObject &partial)
{
    applyAuthorProfileToMessages(userId, partial);
    // Works on a copy, so the stored map and the signal change only when some target by this user
    // actually changed.
    RecordMap targets = m_replyTargets;
    bool changed = false;
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        // Only targets written by the user count, and only when applying the partial reports a
        // change.
        if (recordId(it.value(), u"authorId") == userId && applyAuthorMembers(it.value(), partial))
            changed = true;
    }
    if (changed) {
        m_replyTargets = std::move(targets);
        emit replyTargetsChanged();
    }
}

void ChannelMessageStore::setReplyTarget(const QString &channelId, const QJsonObject &message)
{
    // Replaces any target of the channel and always notifies.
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
    // Queuing the same target again while it is loading does nothing; otherwise the target is
    // replaced and loading turns on.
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
    resetMessages();
    m_replyTargets.clear();
    // Emitted even when the map was already empty.
    emit replyTargetsChanged();
    clearPendingJumpTarget();
    setHighlightedMessageId(QString());
    setJumpLoading(false);
}

} // namespace mirvane
