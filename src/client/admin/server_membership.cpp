/*
 * Runs the create and join requests of the membership dialog and answers the server rail's menu
 * questions. Both requests go through begin and finish, which share the busy kind and the error
 * line: begin refuses while another runs, finish puts an answered server into the workspace store
 * and emits done, or shows a translated error. Each request awaits the API under a QPointer and a
 * session ticket and returns false if either fails. railMenu and railMenuPosition read state only.
 */
#include "client/admin/server_membership.h"

#include "client/admin/invite_code.h"
#include "client/api/invite_api.h"
#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/i18n/api_error_message.h"
#include "client/state/auth_store.h"
#include "client/state/permission_rules.h"
#include "client/state/server_upsert.h"
#include "client/state/store_types.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <algorithm>

namespace mirvane {

namespace {
// Pixels kept free to the right of and below the pointer so the rail menu stays inside the window.
constexpr qreal rightClearance = 212, bottomClearance = 96;
} // namespace

ServerMembership::ServerMembership(ServerMembershipDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

void ServerMembership::setBusy(const QString &busy)
{
    // Setters emit only on a real change, so repeated clears raise no signal.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ServerMembership::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void ServerMembership::clearError() { setErrorText({}); }

bool ServerMembership::begin(const QString &kind)
{
    // A second click during a running request does nothing and returns false; a new request starts
    // with an empty error line.
    if (!m_busy.isEmpty())
        return false;
    setErrorText({});
    setBusy(kind);
    return true;
}

bool ServerMembership::finish(const ApiReply &reply, const QString &fallbackKey)
{
    // Busy clears first, so after a failure the dialog can retry; success needs both an ok reply
    // and a body whose id is not empty.
    setBusy({});
    const QJsonObject server = reply.body.toObject();
    const QString id = recordId(server);
    if (reply.ok() && !id.isEmpty()) {
        putServer(m_deps.workspace, server);
        emit done(id);
        return true;
    }
    const ApiError error = reply.error.value_or(ApiError::fromReply(200, {}));
    if (!error.sessionEnded && !error.cancelled)
        setErrorText(i18n::apiErrorMessage(error, fallbackKey));
    return false;
}

QCoro::Task<bool> ServerMembership::createServer(QString name)
{
    // For example "  Guild  " becomes "Guild" and a 150-character name is sent as its first 100; a
    // name of only spaces returns false without a request.
    name = name.trimmed().left(nameLimit);
    if (name.isEmpty() || !begin(QStringLiteral("create")))
        co_return false;
    QPointer<ServerMembership> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const ApiReply reply = co_await serverApi::create(m_deps.rest, name);
    if (!self || !ticket.isCurrent())
        co_return false;
    co_return finish(reply, QStringLiteral("createServer.error.generic"));
}

QCoro::Task<bool> ServerMembership::joinServer(QString codeOrLink)
{
    // A pasted link joins with its code (anything after it ignored); a bare code as it is.
    const QString code = inviteCode::normalise(codeOrLink);
    if (code.isEmpty() || !begin(QStringLiteral("join")))
        co_return false;
    QPointer<ServerMembership> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const ApiReply reply = co_await inviteApi::join(m_deps.rest, code);
    if (!self || !ticket.isCurrent())
        co_return false;
    co_return finish(reply, QStringLiteral("createServer.error.invalidInvite"));
}

QVariantMap ServerMembership::railMenu(const QString &serverId) const
{
    const auto &user = m_deps.auth.user();
    // Without a signed-in user the id is empty for the owner and permission checks.
    const QString self = user ? recordId(*user) : QString();
    for (const QJsonObject &server : m_deps.workspace.servers()) {
        if (recordId(server) != serverId)
            continue;
        // Being the owner alone is enough for the settings item.
        const bool owner = isServerOwner(server, self);
        const bool settings = owner || hasServerPermission(server, QStringLiteral("ManageServerSettings"), self)
                              || hasServerPermission(server, QStringLiteral("ManageRoles"), self);
        return {{QStringLiteral("name"), json::text(server, u"name")},
                {QStringLiteral("settings"), settings},
                {QStringLiteral("owner"), owner}};
    }
    return {};
}

QPointF ServerMembership::railMenuPosition(QPointF pointer, QSizeF window) const
{
    // Example: window 800×600, pointer (700, 550) gives x = min(700, 588) = 588 and y = min(550,
    // 504) = 504; a window narrower than 212 makes the bound negative and x becomes 0.
    const qreal x = std::max(0.0, std::min(pointer.x(), window.width() - rightClearance));
    const qreal y = std::max(0.0, std::min(pointer.y(), window.height() - bottomClearance));
    return {x, y};
}

} // namespace mirvane
