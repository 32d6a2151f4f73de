/*
 * Carries arriving links and notifications into the session and workspace: handoff codes sign in,
 * invite codes join a server and open it, and notification targets open a conversation or a server
 * channel. Handoff and invite codes enter their taken set before the request and leave it only on
 * failure, so a repeat of a spent code is dropped while a failed one can be retried. An invite
 * offered while signed out waits in m_pendingInvite until isAuthenticatedChanged fires. Workspace
 * work goes through WorkspaceHooks, and each unset hook is skipped.
 */
#include "client/app/arrival_flows.h"

#include "client/api/auth_api.h"
#include "client/api/conversation_api.h"
#include "client/api/invite_api.h"
#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/app/deep_link.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"

#include <QLoggingCategory>

namespace mirvane {

namespace {

Q_LOGGING_CATEGORY(lcArrival, "mirvane.app")

bool isAlreadyMember(const ApiError &error)
{
    return error.code == QLatin1String("invites.already_member");
}

// Failures shown for a call that ended the session or was abandoned would only confuse.
bool showsNothing(const ApiError &error) { return error.sessionEnded || error.cancelled; }

std::optional<QString> channelOfType(const QList<QJsonObject> &channels, const QString &type)
{
    for (const QJsonObject &channel : channels) {
        // Returns the first channel with a non-blank id whose type matches; an empty type matches
        // any type.
        const auto id = json::nonBlankText(channel, u"id");
        if (id && (type.isEmpty() || json::text(channel, u"type") == type))
            return id;
    }
    return std::nullopt;
}

std::optional<QJsonObject> channelById(const QList<QJsonObject> &channels, const QString &channelId)
{
    for (const QJsonObject &channel : channels) {
        if (json::text(channel, u"id") == channelId)
            return channel;
    }
    return std::nullopt;
}

} // namespace

ArrivalFlows::ArrivalFlows(RestTransport &rest, AuthStore &auth, SocialNavigationStore &navigation,
                           ToastStore &toasts, QObject *parent)
    : QObject(parent), m_rest(rest), m_auth(auth), m_navigation(navigation), m_toasts(toasts)
{
    // A kept invite is joined on the next auth change; takePendingInvite does nothing while signed
    // out.
    connect(&m_auth, &AuthStore::isAuthenticatedChanged, this, &ArrivalFlows::takePendingInvite);
}

QCoro::Task<void> ArrivalFlows::handleLinks(QStringList links)
{
    // Only the first link yielding codes is handled; later links in the same list are dropped.
    co_await handleStartCodes(firstActionableLink(links));
}

QCoro::Task<void> ArrivalFlows::handleStartCodes(LinkCodes codes)
{
    // A handoff code wins; the invite from the same link becomes its follow-up, joined only after
    // sign-in succeeds.
    if (codes.handoffCode)
        co_await runHandoff(*codes.handoffCode, codes.inviteCode);
    else if (codes.inviteCode)
        offerInvite(*codes.inviteCode);
}

void ArrivalFlows::offerInvite(const QString &code)
{
    m_pendingInvite = code;
    // Replaces any earlier kept code, then joins at once if already signed in.
    takePendingInvite();
}

void ArrivalFlows::takePendingInvite()
{
    if (!m_auth.isAuthenticated() || !m_pendingInvite)
        return;
    const QString code = *m_pendingInvite;
    // Cleared before joining so each kept code is joined once; the join task is not awaited here.
    m_pendingInvite.reset();
    joinInvite(code);
}

QCoro::Task<void> ArrivalFlows::runHandoff(QString code, std::optional<QString> followUpInvite)
{
    // Marked taken before the request, so the same code arriving again while the exchange runs is
    // dropped.
    if (m_handoffCodesTaken.contains(code))
        co_return;
    m_handoffCodesTaken.insert(code);

    const ApiReply reply = co_await authApi::exchangeHandoff(m_rest, code);
    const QJsonObject authReply = reply.body.toObject();
    // A successful reply whose body is not an auth reply also counts as a failure.
    if (!reply.ok() || !isAuthReply(authReply)) {
        m_handoffCodesTaken.remove(code);
        // When the reply carries no error, as in the body-shape failure, one is made from status
        // 200 and an empty body for the message.
        const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
        if (!showsNothing(error))
            m_toasts.error(i18n::apiErrorMessage(error, QStringLiteral("app.handoff.failed")));
        co_return;
    }
    m_auth.setAuth(json::object(authReply, u"user"), json::text(authReply, u"accessToken"),
                   json::text(authReply, u"refreshToken"));
    // The follow-up is joined directly, not through m_pendingInvite.
    if (followUpInvite)
        co_await joinInvite(*followUpInvite);
}

QCoro::Task<void> ArrivalFlows::joinInvite(QString code)
{
    if (m_inviteCodesTaken.contains(code))
        co_return;
    m_inviteCodesTaken.insert(code);

    const ApiReply reply = co_await inviteApi::join(m_rest, code);
    const QJsonObject server = reply.body.toObject();
    const auto serverId = json::nonBlankText(server, u"id");
    // The join reply body is the server object, passed on so openServer upserts it instead of
    // fetching it.
    if (reply.ok() && serverId) {
        co_await openServer(*serverId, server);
        m_toasts.success(i18n::translate(QStringLiteral("app.invite.accepted")));
        co_return;
    }
    const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
    // On invites.already_member the invite is looked up for its serverId and that server is
    // opened; the code stays taken on this path.
    if (isAlreadyMember(error)) {
        const ApiReply invite = co_await inviteApi::get(m_rest, code);
        const auto invitedServerId = json::nonBlankText(invite.body.toObject(), u"serverId");
        if (invite.ok() && invitedServerId) {
            co_await openServer(*invitedServerId);
            m_toasts.info(i18n::translate(QStringLiteral("app.invite.alreadyOpened")));
            co_return;
        }
        qCWarning(lcArrival) << "[app] invite lookup after join conflict failed";
    }
    // Every other failure, including a failed lookup after the conflict, frees the code so it can
    // be tried again.
    m_inviteCodesTaken.remove(code);
    if (!showsNothing(error))
        m_toasts.error(i18n::apiErrorMessage(error, QStringLiteral("app.invite.openFailed")));
}

QCoro::Task<void> ArrivalFlows::openServer(QString serverId, std::optional<QJsonObject> server)
{
    // A copy, so a setWorkspaceHooks call during an await does not swap hooks partway through this
    // flow.
    const WorkspaceHooks hooks = m_workspace;
    if (server) {
        if (hooks.upsertServer)
            hooks.upsertServer(*server);
    } else if (hooks.hasServer && !hooks.hasServer(serverId)) {
        const ApiReply fetched = co_await serverApi::getServer(m_rest, serverId);
        if (fetched.ok() && fetched.body.isObject() && hooks.upsertServer)
            hooks.upsertServer(fetched.body.toObject());
    }
    m_navigation.setActiveWorkspace(QStringLiteral("server"));
    if (hooks.setActiveServer)
        hooks.setActiveServer(serverId);
    // Awaited here, unlike in openNotificationServer, so the channels load after the join.
    if (hooks.joinServer)
        co_await hooks.joinServer(serverId);
    if (!hooks.loadServerWorkspace)
        co_return;
    const auto channels = co_await hooks.loadServerWorkspace(serverId);
    // nullopt means the load failed, and the channel selection is left as it was.
    if (!channels)
        co_return;
    const auto text = channelOfType(*channels, QStringLiteral("text"));
    if (hooks.setActiveTextChannel)
        hooks.setActiveTextChannel(text);
    // The text channel gets the first text channel or nullopt, while the active channel falls back
    // to the first of any type: [voice v1, text t1] gives t1 for both, [voice v1] gives no text
    // channel and v1 active.
    if (hooks.setActiveChannel)
        hooks.setActiveChannel(text ? text : channelOfType(*channels, QString()));
}

QCoro::Task<void> ArrivalFlows::openNotificationTarget(QJsonObject target)
{
    // conversationId wins over serverId; a target with neither does nothing.
    if (const auto conversationId = json::nonBlankText(target, u"conversationId"))
        co_await openNotificationConversation(*conversationId);
    else if (const auto serverId = json::nonBlankText(target, u"serverId"))
        co_await openNotificationServer(*serverId, target);
}

QCoro::Task<void> ArrivalFlows::openNotificationConversation(QString conversationId)
{
    // The workspace is switched before the fetch; if the fetch fails it stays on friends without
    // selecting the conversation.
    m_navigation.setActiveWorkspace(QStringLiteral("friends"));
    const ApiReply reply = co_await conversationApi::getConversation(m_rest, conversationId);
    if (!reply.ok() || !reply.body.isObject())
        co_return;
    if (m_workspace.upsertConversation)
        m_workspace.upsertConversation(reply.body.toObject());
    m_navigation.setSelectedConversationId(conversationId);
}

QCoro::Task<void> ArrivalFlows::openNotificationServer(QString serverId, QJsonObject target)
{
    const WorkspaceHooks hooks = m_workspace;
    // Called on every path that opens no channel, so the queued jump does not stay queued.
    const auto clearJump = [&hooks] {
        if (hooks.clearJumpTarget)
            hooks.clearJumpTarget();
    };
    m_navigation.setActiveWorkspace(QStringLiteral("server"));
    const auto channelId = json::nonBlankText(target, u"channelId");
    const auto messageId = json::nonBlankText(target, u"messageId");
    // A jump is queued only when both channelId and messageId are present.
    if (channelId && messageId && hooks.queueJumpTarget)
        hooks.queueJumpTarget(JumpTarget{serverId, *channelId, *messageId, QStringLiteral("notification")});

    // Catches exceptions from the awaited hooks; the jump is cleared then too.
    try {
        if (hooks.hasServer && !hooks.hasServer(serverId) && hooks.reloadServers)
            co_await hooks.reloadServers();
        if (hooks.setActiveServer)
            hooks.setActiveServer(serverId);
        if (hooks.joinServer)
            hooks.joinServer(serverId); // not awaited: the channel can load meanwhile
        std::optional<QList<QJsonObject>> channels;
        if (hooks.loadServerWorkspace)
            channels = co_await hooks.loadServerWorkspace(serverId);
        if (!channels) {
            clearJump();
            co_return;
        }
        // Prefers the target's own channel, then the first text channel; with neither nothing is
        // opened.
        std::optional<QJsonObject> picked = channelId ? channelById(*channels, *channelId) : std::nullopt;
        if (!picked) {
            if (const auto text = channelOfType(*channels, QStringLiteral("text")))
                picked = channelById(*channels, *text);
        }
        if (!picked) {
            clearJump();
            co_return;
        }
        const QString pickedId = json::text(*picked, u"id");
        // Only a text channel becomes the active text channel; any other picked type sets only the
        // active channel.
        if (json::text(*picked, u"type") == QLatin1String("text") && hooks.setActiveTextChannel)
            hooks.setActiveTextChannel(pickedId);
        if (hooks.setActiveChannel)
            hooks.setActiveChannel(pickedId);
    } catch (...) {
        qCWarning(lcArrival) << "[app] opening a notification target failed";
        clearJump();
    }
}

} // namespace mirvane
