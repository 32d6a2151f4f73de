/*
 * Builds the social home's inbox rows from the workspace page's conversation summaries, plus the
 * pending entry for a chosen contact who has no conversation yet. A change to the list, the
 * notifications, the voice participants, the user or the language reruns rebuild. rebuild turns
 * each summary into an entry with entryFor, counts voice activity over all summaries, and keeps
 * only the entries that pass the filter and search. The filter and search setters rebuild only
 * when the value really changes. rebuildPending runs separately, on the navigation store's contact
 * and selection signals.
 */
#include "client/social/conversation_inbox.h"

#include "client/api/json_read.h"
#include "client/app/workspace_page.h"
#include "client/i18n/collation.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/social/conversation_text.h"
#include "client/state/auth_store.h"
#include "client/state/notification_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/voice_store.h"

#include <QHash>

namespace mirvane {

namespace {

using conversations::initialOf;

} // namespace

ConversationInbox::ConversationInbox(ConversationInboxDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // The user and language connections are needed because titles depend on the current user id
    // and previews on translations.
    connect(&m_deps.page, &WorkspacePage::conversationListChanged, this, &ConversationInbox::rebuild);
    connect(&m_deps.notifications, &NotificationStore::notificationsChanged, this, &ConversationInbox::rebuild);
    connect(&m_deps.voice, &VoiceStore::conversationParticipantsChanged, this, &ConversationInbox::rebuild);
    connect(&m_deps.auth, &AuthStore::userChanged, this, &ConversationInbox::rebuild);
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, &ConversationInbox::rebuild);
    connect(&m_deps.navigation, &SocialNavigationStore::selectedDirectContactChanged, this,
            &ConversationInbox::rebuildPending);
    connect(&m_deps.navigation, &SocialNavigationStore::selectedConversationIdChanged, this,
            &ConversationInbox::rebuildPending);
    // Both run once here, so the properties hold values before any signal fires.
    rebuild();
    rebuildPending();
}

void ConversationInbox::setFilter(const QString &filter)
{
    // Any value other than direct or group is stored as all; for example, "friends" becomes "all".
    const QString value = filter == u"direct" || filter == u"group" ? filter : QStringLiteral("all");
    if (value == m_filter)
        return;
    m_filter = value;
    emit filterChanged();
    rebuild();
}

void ConversationInbox::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    rebuild();
}

QJsonObject ConversationInbox::entryFor(const QJsonObject &summary) const
{
    const QString id = json::text(summary, u"id");
    const QString type = json::text(summary, u"type") == u"group" ? QStringLiteral("group") : QStringLiteral("direct");
    const QString title = conversations::inboxTitle(summary, m_deps.currentUserId());

    // Unread counts scan every notification for each conversation, so a rebuild costs summaries
    // times notifications.
    int unread = 0;
    for (const QJsonObject &item : m_deps.notifications.notifications()) {
        if (json::text(item, u"conversationId") == id && !json::boolean(item, u"isRead"))
            ++unread;
    }

    QString preview;
    // The preview reads as "author: text". Without a last message, it is the translated
    // no-messages text.
    if (const auto last = json::optionalObject(summary, u"lastMessage")) {
        preview = json::text(*last, u"authorDisplayName") + QStringLiteral(": ") +
                  conversations::previewOf(json::text(*last, u"content"));
    } else {
        preview = i18n::translate(QStringLiteral("social.inbox.noMessages"));
    }

    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("avatarText"), type == u"group" ? QStringLiteral("GR") : initialOf(title)},
        {QStringLiteral("timeText"), conversations::activityText(summary)},
        {QStringLiteral("preview"), preview},
        {QStringLiteral("unreadCount"), unread},
        {QStringLiteral("voiceCount"), int(m_deps.voice.conversationParticipants().value(id).size())},
    };
}

bool ConversationInbox::matches(const QJsonObject &entry, const QString &lastContent) const
{
    if (m_filter != u"all" && json::text(entry, u"type") != m_filter)
        return false;
    // The needle is trimmed and both sides are lowercased for the locale. The haystack is the
    // title plus the last message content, so "ann" matches the title "Joanna".
    const QString needle = m_searchText.trimmed();
    if (needle.isEmpty())
        return true;
    const QString haystack = json::text(entry, u"title") + u' ' + lastContent;
    return i18n::toLocaleLower(haystack).contains(i18n::toLocaleLower(needle));
}

void ConversationInbox::rebuild()
{
    const QList<QJsonObject> &summaries = m_deps.page.conversationList();
    QList<QJsonObject> shown;
    int active = 0;
    for (const QJsonObject &summary : summaries) {
        const QJsonObject entry = entryFor(summary);
        // Voice activity is counted over every summary, before filtering, so the header count
        // ignores the filter and search.
        if (json::integer(entry, u"voiceCount") > 0)
            ++active;
        const QString lastContent = json::text(json::object(summary, u"lastMessage"), u"content");
        if (matches(entry, lastContent))
            shown.append(entry);
    }
    m_entries.setRecords(shown);
    // countsChanged fires only when at least one of the two counts differs.
    if (m_conversationCount != summaries.size() || m_activeVoiceCount != active) {
        m_conversationCount = int(summaries.size());
        m_activeVoiceCount = active;
        emit countsChanged();
    }
    // No summaries gives noConversations, and summaries that are all filtered out give noResults.
    // Otherwise the state is empty.
    const QString empty = summaries.isEmpty() ? QStringLiteral("noConversations")
                          : shown.isEmpty()   ? QStringLiteral("noResults")
                                              : QString();
    if (empty != m_emptyState) {
        m_emptyState = empty;
        emit emptyStateChanged();
    }
}

void ConversationInbox::rebuildPending()
{
    QVariant pending;
    const auto &contact = m_deps.navigation.selectedDirectContact();
    if (contact && !m_deps.navigation.selectedConversationId()) {
        const QString name = conversations::displayNameOf(*contact);
        pending = QVariantMap{
            {QStringLiteral("userId"), json::text(*contact, u"userId")},
            {QStringLiteral("name"), name},
            {QStringLiteral("username"), json::text(*contact, u"username")},
            {QStringLiteral("avatarUrl"), json::text(*contact, u"avatarUrl")},
            {QStringLiteral("avatarText"), initialOf(name)},
            {QStringLiteral("sharedServerLabel"), json::text(*contact, u"sharedServerLabel")},
        };
    }
    // Comparing the variants keeps a rebuilt but identical map from emitting pendingEntryChanged
    // again.
    if (pending != m_pendingEntry) {
        m_pendingEntry = pending;
        emit pendingEntryChanged();
    }
}

} // namespace mirvane
