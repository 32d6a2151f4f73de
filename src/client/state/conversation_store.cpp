/*
 * Holds conversation summaries keyed by id and the active conversation id on top of the shared
 * message lists. When a user's profile changes, it rewrites their shown identity across summaries
 * and messages. Summary setters emit summariesChanged, while profile edits emit it only if some
 * summary actually changed.
 */
#include "client/state/conversation_store.h"

#include "client/state/record_patch.h"

#include <QJsonArray>

namespace mirvane {

bool applyUserProfileToSummary(QJsonObject &summary, const QString &userId, const QJsonObject &partial)
{
    // Partial member -> member of the summary's member entries.
    static const std::pair<QStringView, QStringView> memberNames[] = {
        {u"authorDisplayName", u"displayName"}, {u"authorAvatarUrl", u"avatarUrl"}, {u"authorUsername", u"username"}};
    // Only keys present in the partial are renamed, so a partial with just authorAvatarUrl touches
    // only avatarUrl in member entries.
    QJsonObject renamed;
    for (const auto &[from, to] : memberNames) {
        if (partial.contains(from))
            renamed.insert(to, partial.value(from));
    }
    bool changed = false;

    QJsonArray members = summary.value(u"members").toArray();
    bool membersChanged = false;
    for (qsizetype i = 0; i < members.size(); ++i) {
        QJsonObject member = members.at(i).toObject();
        // Non-object entries and other users' entries are left as they are. Every entry of the
        // user is updated, not just the first.
        if (!members.at(i).isObject() || recordId(member, u"userId") != userId)
            continue;
        if (mergeMembers(member, renamed)) {
            members.replace(i, member);
            membersChanged = true;
        }
    }
    if (membersChanged) {
        // The array is written back only when an entry changed, so an untouched summary is not
        // rewritten.
        summary.insert(u"members", members);
        changed = true;
    }

    const QJsonValue last = summary.value(u"lastMessage");
    if (last.isObject() && recordId(last.toObject(), u"authorId") == userId) {
        QJsonObject lastMessage = last.toObject();
        // The last message keeps the author-prefixed names, so it receives the partial without
        // renaming.
        if (applyAuthorMembers(lastMessage, partial)) {
            summary.insert(u"lastMessage", lastMessage);
            changed = true;
        }
    }
    return changed;
}

// Message lists are keyed by the conversationId field of each message.
ConversationStore::ConversationStore(QObject *parent) : MessageLists(QStringLiteral("conversationId"), parent) {}

void ConversationStore::setActiveConversation(const QString &conversationId)
{
    if (m_activeConversationId == conversationId)
        return;
    m_activeConversationId = conversationId;
    emit activeConversationIdChanged();
}

void ConversationStore::setConversationSummaries(const RecordList &summaries)
{
    RecordMap byId;
    for (const QJsonObject &summary : summaries) {
        const QString id = recordId(summary);
        // Summaries without an id are dropped. The whole map is replaced, and the signal fires
        // even if nothing differs.
        if (!id.isEmpty())
            byId.insert(id, summary);
    }
    m_summaries = std::move(byId);
    emit summariesChanged();
}

void ConversationStore::upsertConversationSummary(const QJsonObject &summary)
{
    const QString id = recordId(summary);
    if (id.isEmpty())
        return;
    m_summaries.insert(id, summary);
    emit summariesChanged();
}

void ConversationStore::setConversationMessageReactions(const QString &conversationId, const QString &messageId,
                                                        const QJsonArray &reactions)
{
    setMessageReactions(conversationId, messageId, reactions);
}

void ConversationStore::updateUserProfile(const QString &userId, const QJsonObject &partial)
{
    // Edits go to a copy that replaces the map only when some summary changed, so an unknown user
    // emits no summariesChanged.
    RecordMap summaries = m_summaries;
    bool changed = false;
    for (auto it = summaries.begin(); it != summaries.end(); ++it) {
        if (applyUserProfileToSummary(it.value(), userId, partial))
            changed = true;
    }
    if (changed) {
        m_summaries = std::move(summaries);
        emit summariesChanged();
    }
    // Messages are updated whether or not any summary changed.
    applyAuthorProfileToMessages(userId, partial);
}

void ConversationStore::reset()
{
    resetMessages();
    setActiveConversation(QString());
    m_summaries.clear();
    emit summariesChanged();
}

} // namespace mirvane
