/*
 * Drives the conversation pane. It follows the social navigation's selection, keeps one open
 * conversation id, and loads that conversation's history into a MessageListModel backed by the
 * conversation store. setConversationId leaves the old room, resets the typing throttle, rekeys
 * the model and joins the new room, then starts open, which marks the conversation read and
 * fetches its summary and first page. The header getters read the stored summary and fall back to
 * the selected contact while no conversation exists. The coroutines check a QPointer and the store
 * generation, and open also checks a sequence number, before they touch state.
 */
#include "client/social/conversation_centre.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/message_pages.h"
#include "client/api/notification_api.h"
#include "client/app/voice_actions.h"
#include "client/i18n/collation.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/composer/typing_line.h"
#include "client/social/conversation_text.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"

#include <QPointer>

namespace mirvane {

using conversations::displayNameOf;
using conversations::initialOf;

ConversationCentre::ConversationCentre(ConversationCentreDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_model(std::make_unique<MessageListModel>(&m_deps.conversations))
{
    // Conversation content keeps mention tokens as written; links only.
    m_model->setMentionDirectory({}, content::MentionDecoding::Keep);
    rows::UnreadMarkContext context;
    // The current user id is read once, when the centre is built.
    context.currentUserId = m_deps.currentUserId();
    m_model->setUnreadMarkContext(context);
    // Both selection signals rerun followSelection; a contact change also refreshes the header,
    // because the pending-contact texts depend on it.
    connect(&m_deps.navigation, &SocialNavigationStore::selectedConversationIdChanged, this,
            &ConversationCentre::followSelection);
    connect(&m_deps.navigation, &SocialNavigationStore::selectedDirectContactChanged, this,
            &ConversationCentre::followSelection);
    connect(&m_deps.navigation, &SocialNavigationStore::selectedDirectContactChanged, this,
            &ConversationCentre::headerChanged);
    connect(&m_deps.conversations, &ConversationStore::summariesChanged, this, &ConversationCentre::headerChanged);
    connect(&m_deps.friends, &FriendsStore::friendsChanged, this, &ConversationCentre::headerChanged);
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, &ConversationCentre::headerChanged);
    connect(&m_deps.hubStatus, &HubStatusStore::typingChanged, this, &ConversationCentre::typingLineChanged);
    connect(this, &ConversationCentre::conversationIdChanged, this, &ConversationCentre::typingLineChanged);
    connect(&m_deps.conversations, &MessageLists::loadingChanged, this, &ConversationCentre::listStateChanged);
    connect(&m_deps.conversations, &MessageLists::hasMoreChanged, this, &ConversationCentre::listStateChanged);
    // Applies whatever is already selected when the centre is created.
    followSelection();
}

ConversationCentre::~ConversationCentre()
{
    // Leaves the room of the open conversation on destruction, pairing the join made in
    // setConversationId.
    if (!m_conversationId.isEmpty() && m_deps.leaveConversation)
        m_deps.leaveConversation(m_conversationId);
}

std::optional<QJsonObject> ConversationCentre::pendingContact() const
{
    // A selected conversation id takes precedence; a contact counts as pending only when no
    // conversation is selected.
    if (m_deps.navigation.selectedConversationId())
        return std::nullopt;
    return m_deps.navigation.selectedDirectContact();
}

void ConversationCentre::followSelection()
{
    QString id = m_deps.navigation.selectedConversationId().value_or(QString());
    if (id.isEmpty()) {
        // A selected contact that already has a direct conversation opens it; otherwise the id
        // stays empty and the pane shows the pending state.
        if (const auto contact = pendingContact())
            id = json::nonBlankText(*contact, u"directConversationId").value_or(QString());
    }
    setConversationId(id);
}

void ConversationCentre::setConversationId(const QString &conversationId)
{
    // Setting the same id again does no leave, join or reload, so repeated selection signals cost
    // nothing.
    if (conversationId == m_conversationId)
        return;
    if (!m_conversationId.isEmpty() && m_deps.leaveConversation)
        m_deps.leaveConversation(m_conversationId);
    m_conversationId = conversationId;
    // The typing throttle is reset, so the first keystroke in the new conversation sends at once.
    m_lastTyping.invalidate();
    m_model->setKey(conversationId);
    emit conversationIdChanged();
    emit headerChanged();
    emit listStateChanged();
    // Follows the selection, which survives a visit to a server: notifications of the
    // conversation last shown still count as read on arrival.
    m_deps.conversations.setActiveConversation(conversationId);
    // With an empty id the old room has been left and the model cleared, but nothing is joined or
    // loaded.
    if (conversationId.isEmpty())
        return;
    if (m_deps.joinConversation)
        m_deps.joinConversation(conversationId);
    // open is a coroutine started without awaiting.
    open();
}

QCoro::Task<void> ConversationCentre::open()
{
    const QString id = m_conversationId;
    QPointer<ConversationCentre> self(this);
    ConversationStore &store = m_deps.conversations;
    // Each open raises m_openSequence; current() turns false once a later open starts, the store
    // generation changes, the centre is destroyed or another conversation is shown.
    const quint64 sequence = ++m_openSequence;
    const quint64 session = store.generation();
    const auto current = [&] {
        return self && store.generation() == session && m_openSequence == sequence && m_conversationId == id;
    };
    // Loading is set before the requests are sent. A stale reply clears it only when the user
    // switched to another conversation in the same session; after a reopen of the same id, the
    // newer open clears it.
    store.setLoading(id, true);
    m_deps.notifications.markConversationNotificationsAsRead(id);
    notificationApi::markConversationAsRead(m_deps.rest, id);
    emit scrollToBottomRequested();

    // Both requests are created before either one is awaited.
    auto summaryCall = conversationApi::getConversation(m_deps.rest, id);
    auto pageCall = conversationApi::getMessages(m_deps.rest, id, std::nullopt, pageSize);
    const ApiReply summaryReply = co_await std::move(summaryCall);
    const ApiReply pageReply = co_await std::move(pageCall);
    if (!current()) {
        if (self && store.generation() == session && m_conversationId != id)
            store.setLoading(id, false);
        co_return;
    }
    // The summary is stored only when its id matches the requested one.
    if (summaryReply.ok() && summaryReply.body.isObject() && recordId(summaryReply.body.toObject()) == id)
        store.upsertConversationSummary(summaryReply.body.toObject());
    if (pageReply.ok() && pageReply.body.isObject()) {
        const MessagePage page = readMessagePage(pageReply.body);
        store.setMessages(id, page.messages, page.hasMore, page.oldestId.value_or(QString()));
    }
    store.setLoading(id, false);
    if (!summaryReply.ok() || !pageReply.ok()) {
        // When both requests fail, the summary's error is the one checked; a missing error object
        // falls back to ApiError::fromReply(200, {}).
        const ApiError error = (summaryReply.ok() ? pageReply : summaryReply).error.value_or(ApiError::fromReply(200, {}));
        if (!error.sessionEnded && !error.cancelled)
            m_deps.toasts.error(i18n::translate(QStringLiteral("social.conversationCenter.historyLoadFailed")));
    }
    emit scrollToBottomRequested();
    // Refreshing voice participants after the history updates the snapshot that ConversationCall
    // shows while outside the room.
    co_await m_deps.voiceActions.refreshConversationVoiceParticipants(id);
}

bool ConversationCentre::loadOlder()
{
    const ConversationStore &store = m_deps.conversations;
    // Refuses while loading, when there is nothing older, or without an oldest-message cursor;
    // true means a page request started.
    if (m_conversationId.isEmpty() || store.isLoading(m_conversationId) || !store.hasMoreOf(m_conversationId) ||
        store.oldestIdOf(m_conversationId).isEmpty())
        return false;
    loadOlderPage();
    return true;
}

QCoro::Task<bool> ConversationCentre::loadOlderPage()
{
    const QString id = m_conversationId;
    QPointer<ConversationCentre> self(this);
    ConversationStore &store = m_deps.conversations;
    const quint64 session = store.generation();
    const QString before = store.oldestIdOf(id);
    store.setLoading(id, true);
    const std::optional<QString> cursor = before;
    const ApiReply reply = co_await conversationApi::getMessages(m_deps.rest, id, cursor, pageSize);
    // There is no sequence check here: the page is still prepended to the conversation it was
    // asked for, even after a switch, while the scroll signal needs that conversation to still be
    // shown.
    if (!self || store.generation() != session)
        co_return false;
    store.setLoading(id, false);
    if (!reply.ok() || !reply.body.isObject()) {
        const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
        if (!error.sessionEnded && !error.cancelled)
            m_deps.toasts.error(i18n::translate(QStringLiteral("social.conversationCenter.olderMessagesLoadFailed")));
        co_return false;
    }
    // The row count before the prepend lets the view keep its place, e.g. 40 rows that become 90
    // emit 50.
    const int before_rows = int(store.messagesOf(id).size());
    const MessagePage page = readMessagePage(reply.body);
    store.prependMessages(id, page.messages, page.hasMore, page.oldestId.value_or(QString()));
    if (m_conversationId == id)
        emit olderPageInserted(int(store.messagesOf(id).size()) - before_rows);
    co_return true;
}

void ConversationCentre::textEdited(const QString &text)
{
    // Blank text, no conversation or no sender means no typing event.
    if (text.trimmed().isEmpty() || m_conversationId.isEmpty() || !m_deps.sendTyping)
        return;
    // At most one typing event is sent per typingIntervalMs; an invalid timer, as right after a
    // switch, sends at once.
    if (m_lastTyping.isValid() && m_lastTyping.elapsed() < typingIntervalMs)
        return;
    m_lastTyping.start();
    m_deps.sendTyping(m_conversationId);
}

// ---- header ----

QJsonObject ConversationCentre::summary() const
{
    return m_deps.conversations.summaries().value(m_conversationId);
}

QString ConversationCentre::mode() const
{
    // The three modes: conversation when an id is open, pending when a contact is selected without
    // a conversation, and empty otherwise.
    if (!m_conversationId.isEmpty())
        return QStringLiteral("conversation");
    return pendingContact() ? QStringLiteral("pending") : QStringLiteral("empty");
}

bool ConversationCentre::isGroup() const { return json::text(summary(), u"type") == u"group"; }

QString ConversationCentre::title() const
{
    const QJsonObject record = summary();
    const auto contact = pendingContact();
    // With a conversation the title comes from titleOf, then a generic group title, then the
    // contact's name, then a generic direct title; without one it is the contact's name or "new
    // conversation".
    if (!m_conversationId.isEmpty()) {
        if (const auto title = conversations::titleOf(record, m_deps.currentUserId()))
            return *title;
        if (isGroup())
            return i18n::translate(QStringLiteral("social.conversationCenter.groupConversation"));
        if (contact)
            return displayNameOf(*contact);
        return i18n::translate(QStringLiteral("social.conversationCenter.directConversation"));
    }
    if (contact)
        return displayNameOf(*contact);
    return i18n::translate(QStringLiteral("social.conversationCenter.newConversation"));
}

QString ConversationCentre::subtitle() const
{
    const QJsonObject record = summary();
    // isGroup reads the summary, so an empty id gives an empty summary and the direct or pending
    // texts.
    if (isGroup()) {
        const QVariantMap count{{QStringLiteral("count"), int(json::objects(record, u"members").size())}};
        return i18n::translate(QStringLiteral("social.conversationCenter.groupSubtitle"), count);
    }
    if (!m_conversationId.isEmpty()) {
        if (const auto other = conversations::otherMember(record, m_deps.currentUserId())) {
            const QVariantMap name{{QStringLiteral("username"), json::text(*other, u"username")}};
            return i18n::translate(QStringLiteral("social.conversationCenter.directSubtitle"), name);
        }
    } else if (const auto contact = pendingContact()) {
        const QVariantMap name{{QStringLiteral("username"), json::text(*contact, u"username")}};
        return i18n::translate(QStringLiteral("social.conversationCenter.newSubtitle"), name);
    }
    return i18n::translate(QStringLiteral("social.conversationCenter.defaultSubtitle"));
}

QString ConversationCentre::avatarText() const
{
    // Groups show the fixed text "GR"; all others show the initial of the title.
    if (isGroup())
        return QStringLiteral("GR");
    return initialOf(title());
}

QString ConversationCentre::avatarUrl() const
{
    if (isGroup())
        return QString();
    if (!m_conversationId.isEmpty()) {
        if (const auto other = conversations::otherMember(summary(), m_deps.currentUserId()))
            return json::text(*other, u"avatarUrl");
    }
    if (const auto contact = pendingContact())
        return json::text(*contact, u"avatarUrl");
    return QString();
}

QString ConversationCentre::composerPlaceholder() const
{
    const QJsonObject record = summary();
    // The placeholder follows the same order as the subtitle: group title, the other member's
    // username, the pending contact's username, then the default text.
    if (!m_conversationId.isEmpty() && isGroup()) {
        const QVariantMap params{{QStringLiteral("title"), title()}};
        return i18n::translate(QStringLiteral("social.conversationCenter.composer.group"), params);
    }
    if (!m_conversationId.isEmpty()) {
        if (const auto other = conversations::otherMember(record, m_deps.currentUserId())) {
            const QVariantMap params{{QStringLiteral("username"), json::text(*other, u"username")}};
            return i18n::translate(QStringLiteral("social.conversationCenter.composer.direct"), params);
        }
    } else if (const auto contact = pendingContact()) {
        const QVariantMap params{{QStringLiteral("username"), json::text(*contact, u"username")}};
        return i18n::translate(QStringLiteral("social.conversationCenter.composer.new"), params);
    }
    return i18n::translate(QStringLiteral("social.conversationCenter.composer.default"));
}

QStringList ConversationCentre::memberPills() const
{
    QStringList pills;
    const QString ownerSuffix = i18n::translate(QStringLiteral("social.conversationCenter.ownerSuffix"));
    for (const QJsonObject &member : json::objects(summary(), u"members"))
        pills.append(displayNameOf(member) + (json::boolean(member, u"isOwner") ? ownerSuffix : QString()));
    // Without a member list, as for a pending contact, the single pill shows the contact's
    // sharedServerLabel.
    if (pills.isEmpty()) {
        if (const auto contact = pendingContact())
            pills.append(json::text(*contact, u"sharedServerLabel"));
    }
    return pills;
}

QString ConversationCentre::lastMessageText() const
{
    // The activity text is shown only when lastMessageAt is a valid time.
    if (json::time(summary(), u"lastMessageAt").isValid())
        return conversations::activityText(summary());
    return QString();
}

bool ConversationCentre::isOwner() const
{
    const QString own = m_deps.currentUserId();
    // The first member with the own id decides; when the own user is not listed, the answer is
    // false.
    for (const QJsonObject &member : json::objects(summary(), u"members")) {
        if (json::text(member, u"userId") == own)
            return json::boolean(member, u"isOwner");
    }
    return false;
}

QString ConversationCentre::groupName() const { return isGroup() ? json::text(summary(), u"name").trimmed() : QString(); }

namespace {

// The people picker lists contacts by display name.
QVariantList byDisplayName(QList<QJsonObject> contacts)
{
    // A stable sort keeps the input order for names that compare equal.
    std::stable_sort(contacts.begin(), contacts.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return i18n::compareText(displayNameOf(a), displayNameOf(b)) < 0;
    });
    QVariantList list;
    for (const QJsonObject &contact : contacts)
        list.append(contact.toVariantMap());
    return list;
}

} // namespace

QVariantList ConversationCentre::addableContacts() const
{
    QSet<QString> members;
    for (const QJsonObject &member : json::objects(summary(), u"members"))
        members.insert(json::text(member, u"userId"));
    QList<QJsonObject> contacts;
    // Friends who are already members, matched by userId, are left out.
    for (const QJsonObject &contact : m_deps.friendContacts()) {
        if (!members.contains(json::text(contact, u"userId")))
            contacts.append(contact);
    }
    return byDisplayName(contacts);
}

QVariantList ConversationCentre::groupCandidates() const { return byDisplayName(m_deps.friendContacts()); }

bool ConversationCentre::canAddPeople() const
{
    // Needs a loaded summary; in a group only the owner may add people, in a direct conversation
    // anyone may, and at least one addable contact must remain.
    if (m_conversationId.isEmpty() || summary().isEmpty())
        return false;
    if (isGroup() && !isOwner())
        return false;
    return !addableContacts().isEmpty();
}

// Only the owner of a group may rename it.
bool ConversationCentre::canRename() const { return !m_conversationId.isEmpty() && isGroup() && isOwner(); }

QString ConversationCentre::typingLine() const
{
    if (m_conversationId.isEmpty())
        return QString();
    // The typing entries for this conversation come from the hub status store, keyed by
    // conversation id.
    return typingLineOf(json::objects(m_deps.hubStatus.typing().value(m_conversationId)));
}

bool ConversationCentre::loading() const
{
    return !m_conversationId.isEmpty() && m_deps.conversations.isLoading(m_conversationId);
}

bool ConversationCentre::hasMore() const
{
    return !m_conversationId.isEmpty() && m_deps.conversations.hasMoreOf(m_conversationId);
}

// m_sending counts sends that are in flight; sendingChanged fires only when sending() changes
// after applying delta, so overlapping sends that leave it unchanged emit nothing.
void ConversationCentre::setSending(int delta)
{
    const bool was = sending();
    m_sending += delta;
    if (was != sending())
        emit sendingChanged();
}

void ConversationCentre::setSubmitting(bool submitting)
{
    // An unchanged value emits no signal.
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

} // namespace mirvane
