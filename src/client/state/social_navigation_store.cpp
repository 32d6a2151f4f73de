/*
 * Keeps the shown workspace and at most one selection among friend, conversation and pending
 * direct contact. Each setter goes through assign with the other two empty, so a new selection
 * clears the rest. Signals fire only for fields that really changed. The QML entry points turn
 * empty input into no selection.
 */
#include "client/state/social_navigation_store.h"

#include "client/api/json_read.h"

namespace mirvane {

namespace {

std::optional<QString> nonEmpty(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

template <typename T>
QVariant toVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

SocialNavigationStore::SocialNavigationStore(QObject *parent) : QObject(parent) {}

void SocialNavigationStore::setActiveWorkspace(const QString &workspace)
{
    // Only the exact text "friends" is kept, so "Friends" becomes "server".
    const QString next = workspace == QLatin1String("friends") ? workspace : QStringLiteral("server");
    if (next == m_activeWorkspace)
        return;
    m_activeWorkspace = next;
    emit activeWorkspaceChanged();
}

// Each field is compared and replaced on its own, so clearing fields that are already empty emits
// nothing.
void SocialNavigationStore::assign(std::optional<QString> friendId, std::optional<QString> conversationId,
                                   std::optional<QJsonObject> contact)
{
    if (friendId != m_friendId) {
        m_friendId = std::move(friendId);
        emit selectedFriendIdChanged();
    }
    if (conversationId != m_conversationId) {
        m_conversationId = std::move(conversationId);
        emit selectedConversationIdChanged();
    }
    if (contact != m_directContact) {
        m_directContact = std::move(contact);
        emit selectedDirectContactChanged();
    }
}

void SocialNavigationStore::setSelectedFriendId(std::optional<QString> id) { assign(std::move(id), {}, {}); }
void SocialNavigationStore::setSelectedConversationId(std::optional<QString> id) { assign({}, std::move(id), {}); }
void SocialNavigationStore::setSelectedDirectContact(std::optional<QJsonObject> contact)
{
    assign({}, {}, std::move(contact));
}

void SocialNavigationStore::selectFriend(const QString &id) { setSelectedFriendId(nonEmpty(id)); }
void SocialNavigationStore::selectConversation(const QString &id) { setSelectedConversationId(nonEmpty(id)); }
void SocialNavigationStore::selectDirectContact(const QJsonObject &contact)
{
    setSelectedDirectContact(contact.isEmpty() ? std::nullopt : std::optional<QJsonObject>(contact));
}

// Ignored unless the pending contact has this userId. The contact gains directConversationId and
// the conversation becomes selected as well, so afterwards both the contact and the conversation
// are selected.
void SocialNavigationStore::updateSelectedDirectConversationId(const QString &userId, const QString &conversationId)
{
    if (!m_directContact || json::text(*m_directContact, u"userId") != userId)
        return;
    QJsonObject contact = *m_directContact;
    contact.insert(QStringLiteral("directConversationId"), conversationId);
    m_directContact = contact;
    emit selectedDirectContactChanged();
    if (m_conversationId != conversationId) {
        m_conversationId = conversationId;
        emit selectedConversationIdChanged();
    }
}

// Returns to the server workspace with nothing selected, emitting only for what changed.
void SocialNavigationStore::reset()
{
    setActiveWorkspace(QStringLiteral("server"));
    assign({}, {}, {});
}

QVariant SocialNavigationStore::selectedFriendIdForQml() const { return toVariant(m_friendId); }
QVariant SocialNavigationStore::selectedConversationIdForQml() const { return toVariant(m_conversationId); }
QVariant SocialNavigationStore::selectedDirectContactForQml() const
{
    return m_directContact ? QVariant(m_directContact->toVariantMap()) : QVariant();
}

} // namespace mirvane
