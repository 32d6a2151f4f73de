#pragma once
#include "client/app/workspace_hooks.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoroTask>

namespace mirvane {

class AuthStore;
class RestTransport;
class SocialNavigationStore;
class ToastStore;
struct LinkCodes;

// The outside ways of arriving: handoff sign-in, invite joins (now or once signed in)
// and opening a server or a desktop notification's target. Handoff and invite codes
// are taken at most once per run; a failed one may be tried again.
class ArrivalFlows : public QObject {
    Q_OBJECT
public:
    ArrivalFlows(RestTransport &rest, AuthStore &auth, SocialNavigationStore &navigation, ToastStore &toasts,
                 QObject *parent = nullptr);

    void setWorkspaceHooks(WorkspaceHooks hooks) { m_workspace = std::move(hooks); }

    // One list of links (started with, or opened later): the first actionable link wins.
    QCoro::Task<void> handleLinks(QStringList links);
    // The `code` and `invite` parameters of a start address.
    QCoro::Task<void> handleStartCodes(LinkCodes codes);
    QCoro::Task<void> runHandoff(QString code, std::optional<QString> followUpInvite = std::nullopt);
    QCoro::Task<void> joinInvite(QString code);
    // Joins at once when signed in, else keeps the code (newest wins) until sign-in.
    void offerInvite(const QString &code);
    const std::optional<QString> &pendingInvite() const { return m_pendingInvite; }

    QCoro::Task<void> openServer(QString serverId, std::optional<QJsonObject> server = std::nullopt);
    // target: {serverId, channelId, messageId, conversationId}, each optional.
    QCoro::Task<void> openNotificationTarget(QJsonObject target);

private:
    void takePendingInvite();
    QCoro::Task<void> openInvitedServerAfterConflict(QString code);
    QCoro::Task<void> openNotificationConversation(QString conversationId);
    QCoro::Task<void> openNotificationServer(QString serverId, QJsonObject target);

    RestTransport &m_rest;
    AuthStore &m_auth;
    SocialNavigationStore &m_navigation;
    ToastStore &m_toasts;
    WorkspaceHooks m_workspace;
    QSet<QString> m_handoffCodesTaken;
    QSet<QString> m_inviteCodesTaken;
    std::optional<QString> m_pendingInvite;
};

} // namespace mirvane
