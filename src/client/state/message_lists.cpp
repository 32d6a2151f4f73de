/*
 * Holds message lists per key, with a MessageIdIndex for each key and the paging and loading
 * flags. Every lookup by id first asks the index and then scans the list from the newest end. Each
 * change to a list emits its row-level "about to" and "done" signals around the change itself and
 * then messagesChanged, which is what MessageListModel relays. setLoading opens a set of ids per
 * key for messages appended during a load, and setMessages uses it to keep messages the loaded
 * page could not include. resetMessages clears everything and raises the generation.
 */
#include "client/state/message_lists.h"

#include "client/state/record_patch.h"

#include <QDateTime>

namespace mirvane {
namespace {

QDateTime createdAt(const QJsonObject &message)
{
    // A missing or unparseable createdAt gives an invalid QDateTime.
    return QDateTime::fromString(message.value(u"createdAt").toString(), Qt::ISODateWithMs);
}

// A message without a readable time, or a page without one, is never judged older.
bool olderThan(const QJsonObject &message, const QDateTime &newestOfPage)
{
    const QDateTime time = createdAt(message);
    // A message at 11:50 is older than a page whose newest is 12:00; one at 12:05, or one with no
    // valid time, is not.
    return time.isValid() && newestOfPage.isValid() && time < newestOfPage;
}

} // namespace

bool applyAuthorMembers(QJsonObject &message, const QJsonObject &partial)
{
    return copyMembers(message, partial, {u"authorDisplayName", u"authorAvatarUrl", u"authorUsername"});
}

bool applyAuthorProfile(QJsonObject &message, const QString &userId, const QJsonObject &partial)
{
    // The author check and the reply check are independent: a user replying to their own message
    // updates both parts.
    bool changed = false;
    if (recordId(message, u"authorId") == userId)
        changed = applyAuthorMembers(message, partial);
    const QJsonValue replyTo = message.value(u"replyTo");
    if (replyTo.isObject() && recordId(replyTo.toObject(), u"authorId") == userId) {
        QJsonObject reply = replyTo.toObject();
        // The reply is a copy, so it is written back into the message only when copyMembers
        // reports a change.
        if (copyMembers(reply, partial, {u"authorDisplayName", u"authorAvatarUrl"})) {
            message.insert(u"replyTo", reply);
            changed = true;
        }
    }
    return changed;
}

MessageLists::MessageLists(QString keyMember, QObject *parent) : QObject(parent), m_keyMember(std::move(keyMember)) {}

const QJsonObject *MessageLists::messageAt(const QString &key, int row) const
{
    const auto it = m_messages.constFind(key);
    // A missing key or out-of-range row gives null, which lets findMessage pass rowOf's -1
    // straight through.
    if (it == m_messages.constEnd() || row < 0 || row >= it->size())
        return nullptr;
    return &it->at(row);
}

int MessageLists::countOf(const QString &key) const
{
    const auto it = m_messages.constFind(key);
    return it == m_messages.constEnd() ? 0 : int(it->size());
}

const QJsonObject *MessageLists::findMessage(const QString &key, const QString &messageId) const
{
    return messageAt(key, rowOf(key, messageId));
}

int MessageLists::rowOf(const QString &key, const QString &messageId) const
{
    const auto index = m_ids.constFind(key);
    // A digest the index does not hold means the id is surely absent; a possible match is
    // confirmed by the scan, since digests of two ids can collide.
    if (index == m_ids.constEnd() || !index->mayContain(messageId))
        return -1;
    const RecordList &list = *m_messages.constFind(key);
    // Recent messages are the ones edited and deleted most often.
    for (qsizetype row = list.size() - 1; row >= 0; --row) {
        if (recordId(list.at(row)) == messageId)
            return int(row);
    }
    return -1;
}

void MessageLists::setPaging(const QString &key, bool hasMore, const QString &oldestId)
{
    // Both change signals are emitted even when the values are unchanged.
    m_hasMore.insert(key, hasMore);
    emit hasMoreChanged();
    // An empty oldest id removes the entry, so oldestIdOf then returns an empty string.
    if (oldestId.isEmpty())
        m_oldestId.remove(key);
    else
        m_oldestId.insert(key, oldestId);
    emit oldestIdChanged();
}

void MessageLists::setMessages(const QString &key, const RecordList &page, bool hasMore, const QString &oldestId)
{
    RecordList list;
    list.reserve(page.size());
    QSet<QString> ids;
    for (const QJsonObject &message : page) {
        const QString id = recordId(message);
        // Messages without an id are skipped, and of duplicate ids the first in the page wins.
        if (id.isEmpty() || ids.contains(id))
            continue;
        ids.insert(id);
        list.append(message);
    }

    // With loading begun, a message appended at 12:05 and missing from a page whose newest is
    // 12:00 is kept after the page; one at 11:50 missing from it is dropped.
    const QSet<QString> arrived = m_arrivedWhileLoading.value(key);
    if (!arrived.isEmpty()) {
        // For an empty page the newest time is invalid, so olderThan is false and every arrived
        // message is kept.
        const QDateTime newestOfPage = list.isEmpty() ? QDateTime() : createdAt(list.constLast());
        for (const QJsonObject &message : m_messages.value(key)) {
            const QString id = recordId(message);
            if (!arrived.contains(id) || ids.contains(id) || olderThan(message, newestOfPage))
                continue;
            ids.insert(id);
            list.append(message);
        }
        // The set is emptied rather than removed, because the list may still be marked loading;
        // only setLoading(false) removes it.
        m_arrivedWhileLoading[key].clear();
    }

    // The index is rebuilt from the final list, so it counts exactly the ids now listed.
    MessageIdIndex index;
    index.reserve(list.size());
    for (const QJsonObject &message : std::as_const(list))
        index.insert(recordId(message));
    emit listAboutToBeReset(key);
    m_messages.insert(key, std::move(list));
    m_ids.insert(key, std::move(index));
    emit listReset(key);
    emit messagesChanged();
    setPaging(key, hasMore, oldestId);
}

void MessageLists::prependMessages(const QString &key, const RecordList &page, bool hasMore, const QString &oldestId)
{
    // Indexing with [] creates an empty index for a key not seen before.
    MessageIdIndex &index = m_ids[key];
    QSet<QString> ofPage;
    RecordList older;
    for (const QJsonObject &message : page) {
        const QString id = recordId(message);
        // Ids already listed and repeats within the page are dropped, so the list keeps one
        // message per id.
        if (id.isEmpty() || ofPage.contains(id) || lists(key, id))
            continue;
        ofPage.insert(id);
        older.append(message);
    }
    for (const QString &id : std::as_const(ofPage))
        index.insert(id);
    if (!older.isEmpty()) {
        // The new rows are 0 to n-1; appending the current list after them keeps the list oldest
        // first.
        emit rowsAboutToBeInserted(key, 0, int(older.size()) - 1);
        RecordList &list = m_messages[key];
        older.append(list);
        list = std::move(older);
        emit rowsInserted(key);
        emit messagesChanged();
    }
    // Paging is updated even when the page added nothing.
    setPaging(key, hasMore, oldestId);
}

bool MessageLists::appendMessage(const QJsonObject &message)
{
    // The list key is read from the message member named at construction, such as "channelId".
    const QString key = recordId(message, m_keyMember);
    const QString id = recordId(message);
    if (key.isEmpty() || id.isEmpty())
        return false;
    if (lists(key, id))
        return false;
    RecordList &list = m_messages[key];
    const int row = int(list.size());
    emit rowsAboutToBeInserted(key, row, row);
    list.append(message);
    m_ids[key].insert(id);
    // Ids are recorded only while the key is marked loading, so setMessages can keep them.
    if (m_loading.value(key, false))
        m_arrivedWhileLoading[key].insert(id);
    emit rowsInserted(key);
    emit messagesChanged();
    return true;
}

void MessageLists::updateMessage(const QJsonObject &message)
{
    const QString key = recordId(message, m_keyMember);
    const int row = rowOf(key, recordId(message));
    if (row < 0)
        return;
    // The whole record is replaced; a message whose key or id is not listed was already turned
    // away by rowOf returning -1.
    m_messages[key][row] = message;
    emit rowChanged(key, row);
    emit messagesChanged();
}

void MessageLists::setMessageReactions(const QString &key, const QString &messageId, const QJsonArray &reactions)
{
    const int row = rowOf(key, messageId);
    if (row < 0)
        return;
    m_messages[key][row].insert(u"reactions", reactions);
    emit rowChanged(key, row);
    emit messagesChanged();
}

void MessageLists::deleteMessage(const QString &key, const QString &messageId)
{
    const int row = rowOf(key, messageId);
    if (row < 0)
        return;
    emit rowAboutToBeRemoved(key, row);
    m_messages[key].removeAt(row);
    // Decrements the id's count in the index and drops the digest when it reaches zero.
    m_ids[key].remove(messageId);
    // A deleted message must not be restored by a later setMessages from the arrived set.
    if (auto it = m_arrivedWhileLoading.find(key); it != m_arrivedWhileLoading.end())
        it->remove(messageId);
    emit rowRemoved(key);
    emit messagesChanged();
}

void MessageLists::applyAuthorProfileToMessages(const QString &userId, const QJsonObject &partial)
{
    bool anyChanged = false;
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        RecordList &list = it.value();
        for (qsizetype row = 0; row < list.size(); ++row) {
            // Read first so that lists nobody changes are not detached.
            QJsonObject message = list.at(row);
            if (!applyAuthorProfile(message, userId, partial))
                continue;
            list[row] = std::move(message);
            anyChanged = true;
            // One rowChanged per changed row lets models refresh just those rows.
            emit rowChanged(it.key(), int(row));
        }
    }
    if (anyChanged)
        emit messagesChanged();
}

void MessageLists::setLoading(const QString &key, bool loading)
{
    if (m_loading.value(key, false) == loading)
        return;
    m_loading.insert(key, loading);
    if (loading)
        m_arrivedWhileLoading.insert(key, {});
    else
        m_arrivedWhileLoading.remove(key);
    emit loadingChanged();
}

void MessageLists::resetMessages()
{
    emit listAboutToBeReset(QString());
    // The generation rises inside the reset pair, so work started before the reset can see that it
    // no longer matches.
    ++m_generation;
    m_messages.clear();
    m_ids.clear();
    m_hasMore.clear();
    m_oldestId.clear();
    m_loading.clear();
    m_arrivedWhileLoading.clear();
    emit listReset(QString());
    emit messagesChanged();
    emit hasMoreChanged();
    emit oldestIdChanged();
    emit loadingChanged();
}

} // namespace mirvane
