/*
 * Drives the profile dialog. openProfile records a numbered request, resets the view and starts
 * load, which fetches the profile summary and the private note together. Each coroutine keeps the
 * request number it started with and stops if isCurrent fails, so replies for a closed or replaced
 * profile are dropped. The getters build what the dialog shows from the summary and from the
 * member and role lists of the server it was opened from. The constructor forwards hub status,
 * presence preference and member changes as changed, and closing, including after a direct message
 * opens, saves the note first.
 */
#include "client/social/user_profile.h"

#include "client/api/conversation_api.h"
#include "client/api/json_read.h"
#include "client/api/user_api.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/collation.h"
#include "client/i18n/formatting.h"
#include "client/i18n/translate.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/permission_rules.h"
#include "client/state/presence.h"
#include "client/state/presence_preference_store.h"
#include "client/state/role_hierarchy.h"
#include "client/state/social_navigation_store.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QCoroSignal>
#include <QPointer>

namespace mirvane {

namespace profile {

bool showsNickname(const QString &nickname, const QString &displayName)
{
    const QString trimmed = nickname.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Base sensitivity ignores case and accents, so "Ana" and "ána" compare equal and no chip
    // shows.
    const QJsonObject base{{QStringLiteral("sensitivity"), QStringLiteral("base")}};
    // The display name is trimmed as well; only a non-zero comparison counts as a real nickname.
    return i18n::compareText(trimmed, displayName.trimmed(), std::nullopt, base) != 0;
}

} // namespace profile

UserProfile::UserProfile(UserProfileDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_note(m_deps.rest, m_deps.toasts, QStringLiteral("profile.toast.noteSaveFailed"))
{
    // Presence, name, roles and badges read these stores, so their changes must notify the dialog
    // again.
    connect(&m_deps.hubStatus, &HubStatusStore::statusChanged, this, &UserProfile::changed);
    connect(&m_deps.presence, &PresencePreferenceStore::preferenceChanged, this, &UserProfile::changed);
    connect(&m_deps.workspace, &WorkspaceStore::membersChanged, this, &UserProfile::changed);
}

void UserProfile::openProfile(const QString &userId, const QString &serverId)
{
    // An empty id leaves any profile that is already open untouched.
    if (userId.isEmpty())
        return;
    // The pre-incremented counter numbers each opening; work started for an earlier opening sees a
    // different number through isCurrent.
    m_request = Request{++m_requests, userId, serverId};
    m_summary = {};
    m_loading = true;
    m_messageOpening = false;
    m_tab = QStringLiteral("info");
    // The note is only begun, which marks it loading; its text comes from load below, not from
    // PrivateNote::load.
    m_note.begin(userId);
    emit openChanged();
    emit changed();
    emit tabChanged();
    // Not awaited: load runs to its first await and the rest continues when the replies arrive.
    load(m_requests);
}

QCoro::Task<void> UserProfile::load(quint64 number)
{
    QPointer<UserProfile> self(this);
    // Reads m_request without checking it, so load must be called only while a request is set, as
    // openProfile ensures.
    const QString userId = m_request->userId;
    auto summaryCall = userApi::getProfileSummary(m_deps.rest, userId);
    // Both requests are started before either is awaited, so they run side by side.
    auto noteCall = userApi::getNote(m_deps.rest, userId);
    const ApiReply summary = co_await std::move(summaryCall);
    const ApiReply note = co_await std::move(noteCall);
    // A dialog that was closed or reopened meanwhile ignores both replies.
    if (!self || !isCurrent(number))
        co_return;
    m_loading = false;
    // A failed summary, or one that is not a JSON object, closes the dialog with a toast.
    if (!summary.ok() || !summary.body.isObject()) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("profile.toast.loadFailed")));
        m_request.reset();
        // loaded ends the note's loading state before clear begins an empty note for no user.
        m_note.loaded(std::nullopt);
        m_note.clear();
        emit openChanged();
        emit changed();
        co_return;
    }
    m_summary = summary.body.toObject();
    // A failed note fetch leaves the note empty but editable.
    m_note.loaded(note.ok() ? std::optional<QString>(json::text(note.body.toObject(), u"content")) : std::nullopt);
    emit changed();
}

void UserProfile::setTab(const QString &tab)
{
    // Unknown names fall back to "info"; for example, "settings" becomes "info".
    const QString value = tab == u"servers" || tab == u"friends" ? tab : QStringLiteral("info");
    if (value == m_tab)
        return;
    m_tab = value;
    emit tabChanged();
}

QCoro::Task<void> UserProfile::closeAfterSaving()
{
    if (!m_request)
        co_return;
    QPointer<UserProfile> self(this);
    const quint64 number = m_request->number;
    // PrivateNote::save itself waits for any save already running before saving what is left.
    co_await saveNoteNow();
    // If another profile opened during the save, that profile stays open.
    if (!self || !isCurrent(number))
        co_return;
    m_request.reset();
    m_summary = {};
    m_note.clear();
    emit openChanged();
    emit changed();
}

QCoro::Task<bool> UserProfile::openDirectMessage()
{
    // Ignores repeat clicks while a conversation is being created, and refuses self, bot or
    // unloaded profiles through showsMessageButton.
    if (!m_request || m_messageOpening || !showsMessageButton())
        co_return false;
    QPointer<UserProfile> self(this);
    const quint64 number = m_request->number;
    const QString userId = m_request->userId;
    // Looks for an existing conversation in order: the summary, the friend record, then the stored
    // direct conversation summaries.
    std::optional<QString> conversationId = json::nonBlankText(m_summary, u"directConversationId");
    if (!conversationId) {
        if (const auto friendRecord = m_deps.friends.friendOf(userId))
            conversationId = json::nonBlankText(*friendRecord, u"directConversationId");
    }
    if (!conversationId) {
        for (const QJsonObject &summary : m_deps.conversations.summaries()) {
            if (json::text(summary, u"type") != u"direct")
                continue;
            // Every summary is scanned, so if several direct conversations contain the user, the
            // last one listed wins.
            for (const QJsonObject &member : json::objects(summary, u"members")) {
                if (json::text(member, u"userId") == userId)
                    conversationId = recordId(summary);
            }
        }
    }
    if (!conversationId) {
        // Only this branch sets messageOpening, so the button shows progress only while a
        // conversation is created.
        m_messageOpening = true;
        emit changed();
        const ApiReply created = co_await conversationApi::createDirectConversation(m_deps.rest, userId);
        if (!self)
            co_return false;
        m_messageOpening = false;
        emit changed();
        const QJsonObject summary = created.body.toObject();
        // An ok reply without a non-blank id also counts as a failure below.
        conversationId = json::nonBlankText(summary, u"id");
        if (!created.ok() || !conversationId) {
            const ApiError error = created.error.value_or(ApiError::fromReply(200, {}));
            if (!error.sessionEnded && !error.cancelled)
                m_deps.toasts.error(i18n::apiErrorMessage(error, QStringLiteral("social.directMessageOpenFailed")));
            co_return false;
        }
        // The new conversation is stored whether or not the same profile is still open; only the
        // cached id depends on isCurrent.
        m_deps.conversations.upsertConversationSummary(summary);
        if (isCurrent(number))
            m_summary.insert(QStringLiteral("directConversationId"), *conversationId);
    }
    if (m_deps.showSocialHome)
        m_deps.showSocialHome();
    m_deps.navigation.setSelectedConversationId(*conversationId);
    // Navigation happens first; the close that follows still saves the note.
    co_await closeAfterSaving();
    // True even when the close was skipped because another profile had opened.
    co_return true;
}

// ---- what the dialog shows ----

std::optional<QJsonObject> UserProfile::member() const
{
    // Without a server id there is no member record, so roles, the nickname and the in-server
    // badge stay empty.
    if (!m_request || m_request->serverId.isEmpty())
        return std::nullopt;
    for (const QJsonObject &record : m_deps.workspace.members().value(m_request->serverId)) {
        if (json::text(record, u"userId") == m_request->userId)
            return record;
    }
    return std::nullopt;
}

bool UserProfile::isSelf() const
{
    // The id check works before the summary has arrived; the summary flag covers the rest.
    return m_request && (json::boolean(m_summary, u"isCurrentUser") || m_request->userId == m_deps.currentUserId());
}

bool UserProfile::isBot() const { return json::boolean(m_summary, u"isBot"); }

QString UserProfile::name() const
{
    // While loading, the title is a loading text rather than any name.
    if (m_loading)
        return i18n::translate(QStringLiteral("profile.modal.loadingTitle"));
    // Name order: the member label in the opened server, the trimmed display name, the username,
    // then a fallback text.
    if (const auto record = member()) {
        const QString label = memberLabel(*record).trimmed();
        if (!label.isEmpty())
            return label;
    }
    if (const auto display = json::nonBlankText(m_summary, u"displayName"))
        return display->trimmed();
    if (const auto name = json::nonBlankText(m_summary, u"username"))
        return *name;
    return i18n::translate(QStringLiteral("profile.modal.userFallback"));
}

QString UserProfile::username() const { return json::text(m_summary, u"username"); }
QString UserProfile::avatarUrl() const { return json::text(m_summary, u"avatarUrl"); }

QString UserProfile::presence() const
{
    // No summary, whether loading or closed, reads as offline.
    if (m_summary.isEmpty())
        return QStringLiteral("offline");
    // For the user's own profile, the live preference and hub status decide, not the summary.
    if (isSelf())
        return presence::effective(m_deps.presence.preference(), m_deps.hubStatus.status());
    return json::presence(m_summary);
}

QStringList UserProfile::badges() const
{
    // While loading, the list holds just one placeholder badge.
    if (m_loading)
        return {i18n::translate(QStringLiteral("profile.modal.loadingBadges"))};
    // The presence label always comes first.
    QStringList list{i18n::translate(presence::labelKey(presence()))};
    if (json::boolean(m_summary, u"isFriend")) {
        const QJsonValue since = m_summary.value(u"friendsSince");
        // A friend with no friendsSince value gets the plain friend badge; otherwise the date is
        // shown, or an unknown text when it does not parse.
        if (since.isNull() || since.isUndefined() || json::text(m_summary, u"friendsSince").isEmpty()) {
            list << i18n::translate(QStringLiteral("profile.badge.friend"));
        } else {
            const QDateTime time = json::time(since);
            static const QJsonObject options{{QStringLiteral("day"), QStringLiteral("numeric")},
                                             {QStringLiteral("month"), QStringLiteral("long")},
                                             {QStringLiteral("year"), QStringLiteral("numeric")}};
            const QString value = time.isValid() ? i18n::formatDate(time, options)
                                                 : i18n::translate(QStringLiteral("common.unknown"));
            list << i18n::translate(QStringLiteral("profile.badge.friendSince"), {{QStringLiteral("value"), value}});
        }
    } else if (!isSelf()) {
        list << i18n::translate(QStringLiteral("profile.badge.notFriend"));
    }
    // Only a member of the opened server gets the badge, with the join time shown relative to now.
    if (const auto record = member()) {
        list << i18n::translate(QStringLiteral("profile.badge.inServer"),
                                {{QStringLiteral("value"), i18n::formatRelativeTime(json::text(*record, u"joinedAt"))}});
    }
    return list;
}

QVariantList UserProfile::roles() const
{
    const auto record = member();
    if (!record)
        return {};
    const QStringList roleIds = json::texts(*record, u"roleIds");
    QList<QJsonObject> held;
    // m_request is set here, because member returned a record.
    for (const QJsonObject &role : m_deps.workspace.roles().value(m_request->serverId)) {
        // Keeps only roles the member holds, skips the system default role, then sorts by
        // hierarchy.
        if (roleIds.contains(recordId(role)) && !json::boolean(role, u"isSystemDefault"))
            held.append(role);
    }
    QVariantList list;
    for (const QJsonObject &role : sortRolesByHierarchy(held))
        list.append(QVariantMap{{QStringLiteral("name"), json::text(role, u"name")},
                                {QStringLiteral("color"), json::text(role, u"colorHex")}});
    return list;
}

QString UserProfile::bannerColor() const
{
    // Takes the first non-empty role color in hierarchy order, or a fixed default when no role has
    // a color.
    for (const QVariant &role : roles()) {
        const QString color = role.toMap().value(QStringLiteral("color")).toString();
        if (!color.isEmpty())
            return color;
    }
    return QStringLiteral("#5865f2");
}

QString UserProfile::nickname() const
{
    const auto record = member();
    if (!record)
        return QString();
    const QString nick = json::text(*record, u"nickname");
    // The nickname is dropped when it only repeats the display name.
    return profile::showsNickname(nick, json::text(m_summary, u"displayName")) ? nick.trimmed() : QString();
}

QVariantList UserProfile::servers() const
{
    QVariantList list;
    // Mutual servers and friends go to QML as plain maps, in the order of the summary.
    for (const QJsonObject &server : json::objects(m_summary, u"mutualServers"))
        list.append(server.toVariantMap());
    return list;
}

QVariantList UserProfile::mutualFriends() const
{
    QVariantList list;
    for (const QJsonObject &person : json::objects(m_summary, u"mutualFriends"))
        list.append(person.toVariantMap());
    return list;
}

} // namespace mirvane
