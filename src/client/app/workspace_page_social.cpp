// The workspace page's actions around people: the social home, direct messages,
// server invites, blocks, groups and invites opened from a conversation.
#include "client/admin/invite_code.h"
#include "client/app/workspace_page.h"

#include "client/api/conversation_api.h"
#include "client/api/friends_api.h"
#include "client/api/invite_api.h"
#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/app/voice_actions.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/server_upsert.h"
#include "client/social/group_conversation_reply.h"
#include "client/state/contacts.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_refresh.h"
#include "client/state/friends_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <algorithm>

namespace mirvane {

namespace {

// A reply without an error still yields an ApiError, built as if from status 200 with an empty
// body, so every failure path has something to hand to showFailure.
ApiError errorOf(const ApiReply &reply) { return reply.error.value_or(ApiError::fromReply(200, {})); }

// A call that ended the session or was abandoned shows nothing.
void showFailure(ToastStore &toasts, const ApiError &error, const QString &fallbackKey)
{
    // Any other error is shown as a toast; fallbackKey goes to the message lookup alongside the
    // error itself.
    if (!error.sessionEnded && !error.cancelled)
        toasts.error(i18n::apiErrorMessage(error, fallbackKey));
}

// Linear search of the loaded servers by record id; an unknown id gives an empty name, which the
// invite toasts then show as it is.
QString serverName(const WorkspaceStore &workspace, const QString &serverId)
{
    for (const QJsonObject &server : workspace.servers()) {
        if (recordId(server) == serverId)
            return json::text(server, u"name");
    }
    return QString();
}

} // namespace

void WorkspacePage::showSocialHome()
{
    // Leaving a server view also drops the focused screen share, so the social home never opens
    // with one still selected.
    m_deps.voice.setActiveScreenShareUserId(QString());
    m_deps.navigation.setActiveWorkspace(QStringLiteral("friends"));
}

void WorkspacePage::goHome()
{
    showSocialHome();
    const auto &navigation = m_deps.navigation;
    // An existing selection, whether a conversation or a pending direct contact, is kept; only
    // with nothing selected and at least one conversation listed is the first conversation picked,
    // and with an empty list nothing is selected.
    if (navigation.selectedConversationId() || navigation.selectedDirectContact() || m_conversationList.isEmpty())
        return;
    m_deps.navigation.setSelectedConversationId(recordId(m_conversationList.first()));
}

void WorkspacePage::openDirectMessage(const QString &userId, const QString &conversationId)
{
    showSocialHome();
    const contacts::ServerMembership membership{m_deps.workspace.servers(), m_deps.workspace.members()};
    const auto friendRecord = m_deps.friends.friendOf(userId);
    std::optional<QString> target;
    // The friend's own direct conversation wins over the caller's id; the caller's id counts only
    // when it is not blank after trimming, so for example "  c7 " opens "c7" while "   " falls
    // through to a pending contact.
    if (friendRecord)
        target = json::nonBlankText(*friendRecord, u"directConversationId");
    if (!target && !conversationId.trimmed().isEmpty())
        target = conversationId.trimmed();
    if (target) {
        m_deps.navigation.setSelectedConversationId(*target);
        return;
    }
    // Someone without a conversation yet: a pending contact until the first message.
    QJsonObject user{{QStringLiteral("userId"), userId}};
    // The first member list that holds the user replaces the bare userId object, so the contact
    // gets that record's fields; a user on no loaded server stays a record with only the id.
    for (const RecordList &members : m_deps.workspace.members()) {
        const auto member = std::find_if(members.cbegin(), members.cend(), [&](const QJsonObject &record) {
            return json::text(record, u"userId") == userId;
        });
        if (member != members.cend()) {
            user = *member;
            break;
        }
    }
    m_deps.navigation.setSelectedDirectContact(
        contacts::contactFor(user, m_deps.friends.friends(), std::nullopt, membership));
}

QString WorkspacePage::displayNameOf(const QString &userId) const
{
    // Prefers a non-blank displayName and otherwise takes username, which may itself be empty.
    const auto named = [](const QJsonObject &record) {
        const auto display = json::nonBlankText(record, u"displayName");
        return display ? *display : json::text(record, u"username");
    };
    // Friend records are tried before server members, and a record whose name comes out empty does
    // not stop the search; with a friend named "" and username "ana" the result is "ana", and with
    // no name anywhere the raw user id is returned.
    if (const auto friendRecord = m_deps.friends.friendOf(userId)) {
        if (const QString name = named(*friendRecord); !name.isEmpty())
            return name;
    }
    for (const RecordList &members : m_deps.workspace.members()) {
        for (const QJsonObject &member : members) {
            if (json::text(member, u"userId") == userId) {
                if (const QString name = named(member); !name.isEmpty())
                    return name;
            }
        }
    }
    return userId;
}

QCoro::Task<bool> WorkspacePage::sendServerInvite(QString serverId, QString userId)
{
    // The page can be destroyed while a request is pending, so self is checked after every
    // co_await before m_deps is touched again.
    QPointer<WorkspacePage> self(this);
    const QString fallback = QStringLiteral("social.serverInviteSendFailed");
    // The server's member list is fetched and stored only when it is not loaded yet, because the
    // already-a-member check below needs it.
    if (!m_deps.workspace.members().contains(serverId)) {
        const ApiReply members = co_await serverApi::getMembers(m_deps.rest, serverId);
        if (!self)
            co_return false;
        // A successful reply whose body is not an array also counts as a failure, reported with a
        // made-up status 200 error so the fallback text shows.
        if (!members.ok() || !members.body.isArray()) {
            showFailure(m_deps.toasts, members.ok() ? ApiError::fromReply(200, {}) : errorOf(members), fallback);
            co_return false;
        }
        m_deps.workspace.setMembers(serverId, json::objects(members.body));
    }
    // Read after the possible fetch so it reflects the stored list; the same copy is used later to
    // build a pending contact.
    const RecordList members = m_deps.workspace.members().value(serverId);
    const bool alreadyMember = std::any_of(members.cbegin(), members.cend(), [&](const QJsonObject &member) {
        return json::text(member, u"userId") == userId;
    });
    const QVariantMap names{{QStringLiteral("member"), displayNameOf(userId)},
                            {QStringLiteral("server"), serverName(m_deps.workspace, serverId)}};
    // An existing member gets an info toast instead of an invite, and the call still reports true.
    if (alreadyMember) {
        m_deps.toasts.info(i18n::translate(QStringLiteral("app.page.inviteMemberAlreadyThere"), names));
        co_return true;
    }

    const ApiReply sent = co_await serverApi::sendDirectInvite(m_deps.rest, serverId, userId);
    if (!self)
        co_return false;
    if (!sent.ok()) {
        showFailure(m_deps.toasts, errorOf(sent), fallback);
        co_return false;
    }
    // The friends overview is refreshed before friendOf is read, so the friend record below
    // reflects the server's state after the invite.
    const QJsonObject overview = co_await refreshFriendsOverview(m_deps.friends, m_deps.rest);
    if (!self)
        co_return false;
    std::optional<QString> conversationId;
    // The conversation to open comes from the friend record's directConversationId first and from
    // the invite reply's conversationId second.
    if (const auto friendRecord = m_deps.friends.friendOf(userId))
        conversationId = json::nonBlankText(*friendRecord, u"directConversationId");
    if (!conversationId)
        conversationId = json::nonBlankText(sent.body.toObject(), u"conversationId");
    if (conversationId) {
        // The conversation is upserted by id before it is selected, so the selection names a
        // conversation the list holds.
        co_await upsertConversationById(*conversationId);
        if (!self)
            co_return false;
    }
    showSocialHome();
    if (conversationId) {
        m_deps.navigation.setSelectedConversationId(*conversationId);
    } else {
        // Without any conversation the user is shown as a pending direct contact, built from their
        // record in this server's member list when it has one.
        const contacts::ServerMembership membership{m_deps.workspace.servers(), m_deps.workspace.members()};
        QJsonObject user{{QStringLiteral("userId"), userId}};
        const auto member = std::find_if(members.cbegin(), members.cend(), [&](const QJsonObject &record) {
            return json::text(record, u"userId") == userId;
        });
        if (member != members.cend())
            user = *member;
        m_deps.navigation.setSelectedDirectContact(
            contacts::contactFor(user, m_deps.friends.friends(), std::nullopt, membership));
    }
    Q_UNUSED(overview);
    m_deps.toasts.success(i18n::translate(QStringLiteral("app.page.serverInviteSent"), names));
    co_return true;
}

QCoro::Task<bool> WorkspacePage::setBlocked(QString userId, bool blocked)
{
    QPointer<WorkspacePage> self(this);
    // The name is read before the request and the refresh, so the toast names the user as known at
    // the time of the action.
    const QString name = displayNameOf(userId);
    ApiOutcome outcome;
    if (blocked)
        outcome = co_await friendsApi::blockUser(m_deps.rest, userId);
    else
        outcome = co_await friendsApi::unblockUser(m_deps.rest, userId);
    if (!self)
        co_return false;
    if (!outcome.ok()) {
        // A failed outcome is taken to carry an error, which is dereferenced here.
        showFailure(m_deps.toasts, *outcome.error,
                    blocked ? QStringLiteral("social.userBlockFailed") : QStringLiteral("social.userUnblockFailed"));
        co_return false;
    }
    // The refresh after success lets the friend lists pick up the new block state; its result is
    // not needed here.
    co_await refreshFriendsOverview(m_deps.friends, m_deps.rest);
    if (!self)
        co_return false;
    const QVariantMap params{{QStringLiteral("name"), name}};
    m_deps.toasts.success(
        i18n::translate(blocked ? QStringLiteral("app.page.blocked") : QStringLiteral("app.page.unblocked"), params));
    co_return true;
}

void WorkspacePage::openGroupDialog() { setGroupDialogOpen(true); }

void WorkspacePage::closeGroupDialog()
{
    // Closing is ignored while a submission is pending; submitGroup closes the dialog itself once
    // the group exists.
    if (!m_groupDialogSubmitting)
        setGroupDialogOpen(false);
}

QCoro::Task<bool> WorkspacePage::submitGroup(QStringList memberUserIds, QString name)
{
    // A second submit while one is pending returns false without sending another request.
    if (m_groupDialogSubmitting)
        co_return false;
    QPointer<WorkspacePage> self(this);
    setGroupDialogSubmitting(true);
    const std::optional<QString> groupName = groupConversations::nameToSend(name);
    const ApiReply reply = co_await conversationApi::createGroupConversation(m_deps.rest, memberUserIds, groupName);
    if (!self)
        co_return false;
    // The submitting flag is reset before the outcome is checked, so the dialog is usable again
    // after both success and failure.
    setGroupDialogSubmitting(false);
    // adoptSummary yields the new conversation's id only when it took the reply in; no id is
    // treated as a failure, reported with the reply's error or the made-up one.
    const std::optional<QString> conversationId =
        groupConversations::adoptSummary(reply, m_deps.conversations, m_deps.voiceActions);
    if (!conversationId) {
        showFailure(m_deps.toasts, errorOf(reply), QStringLiteral("social.groupCreateFailed"));
        co_return false;
    }
    // Unlike showSocialHome, this switches to the friends workspace without clearing the focused
    // screen share.
    m_deps.navigation.setActiveWorkspace(QStringLiteral("friends"));
    m_deps.navigation.setSelectedConversationId(*conversationId);
    setGroupDialogOpen(false);
    m_deps.toasts.success(i18n::translate(QStringLiteral("app.page.groupCreated")));
    co_return true;
}

void WorkspacePage::putServer(const QJsonObject &server)
{
    // The namespace qualification calls the free putServer that writes into the workspace store,
    // instead of this member calling itself.
    mirvane::putServer(m_deps.workspace, server);
}

QCoro::Task<bool> WorkspacePage::acceptInvite(QString code)
{
    // A pasted link joins with its code; a bare code is taken as it is.
    code = inviteCode::normalise(code);
    QPointer<WorkspacePage> self(this);
    const ApiReply reply = co_await inviteApi::join(m_deps.rest, code);
    if (!self)
        co_return false;
    const QJsonObject server = reply.body.toObject();
    const auto serverId = json::nonBlankText(server, u"id");
    // An ok reply needs a non-blank id too; without one it takes the error path, where errorOf
    // supplies a status 200 error and the open-failed text is shown.
    if (reply.ok() && serverId) {
        putServer(server);
        co_await openServer(*serverId);
        if (!self)
            co_return false;
        m_deps.toasts.success(i18n::translate(QStringLiteral("app.invite.accepted")));
        co_return true;
    }
    const ApiError error = errorOf(reply);
    // Already being a member is not a failure: the invite's server is looked up and opened
    // instead.
    if (error.code == QLatin1String("invites.already_member")) {
        const bool opened = co_await openServerAfterJoinConflict(code);
        if (!self)
            co_return false;
        if (opened) {
            m_deps.toasts.info(i18n::translate(QStringLiteral("app.invite.alreadyOpened")));
            co_return true;
        }
        // Same suppression as showFailure, but with a fixed open-failed message rather than the
        // error's own text.
        if (!error.sessionEnded && !error.cancelled)
            m_deps.toasts.error(i18n::translate(QStringLiteral("app.invite.openFailed")));
        co_return false;
    }
    showFailure(m_deps.toasts, error, QStringLiteral("app.invite.openFailed"));
    co_return false;
}

// Resolves the invite code to its server id, takes the server record from the workspace or fetches
// it, stores it and opens it; returns false without a toast when the invite or the server cannot
// be read, leaving the message to acceptInvite.
QCoro::Task<bool> WorkspacePage::openServerAfterJoinConflict(QString code)
{
    QPointer<WorkspacePage> self(this);
    const ApiReply invite = co_await inviteApi::get(m_deps.rest, code);
    if (!self)
        co_return false;
    const auto serverId = json::nonBlankText(invite.body.toObject(), u"serverId");
    if (!invite.ok() || !serverId)
        co_return false;
    const auto &servers = m_deps.workspace.servers();
    const auto known = std::find_if(servers.cbegin(), servers.cend(),
                                    [&](const QJsonObject &record) { return recordId(record) == *serverId; });
    QJsonObject server;
    if (known != servers.cend()) {
        server = *known;
    } else {
        const ApiReply fetched = co_await serverApi::getServer(m_deps.rest, *serverId);
        if (!self || !fetched.ok() || !fetched.body.isObject())
            co_return false;
        server = fetched.body.toObject();
    }
    putServer(server);
    co_await openServer(*serverId);
    co_return true;
}

} // namespace mirvane
