/*
 * Runs the invite dialog and the invites tab of the active server over the workspace, auth and
 * REST dependencies. The dialog path goes openDialog, then prepare; its answer is kept only while
 * it belongs to the latest round. The tab path goes openTab, then loadHistory, with create and
 * remove setting a busy flag, awaiting the API and updating m_created or m_history. Each coroutine
 * holds a QPointer and a session ticket, so an answer is dropped if the object was deleted or the
 * session changed during the await. The copy mark is cleared by a single-shot timer.
 */
#include "client/admin/server_invites.h"

#include "client/admin/invite_code.h"
#include "client/admin/invite_lifetime.h"
#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/permission_rules.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

namespace {
// How long a copy mark stays, in milliseconds; each copy restarts the timer, so a later copy gets
// the full two seconds.
constexpr int copiedMs = 2000;

// Session-ended and cancelled failures show nothing; any other error shows a message, and so does
// a failure that carries no error value, since quiet is then false.
bool quiet(const std::optional<ApiError> &error) { return error && (error->sessionEnded || error->cancelled); }
} // namespace

ServerInvites::ServerInvites(ServerInvitesDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_history(nullptr)
{
    m_copiedTimer.setSingleShot(true);
    // Clearing the key on timeout turns the button's "Copied" back to its normal text.
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copiedKey.clear();
        emit copiedKeyChanged();
    });
    // The name and both rights come from server() and selfUserId(), so a change to the server
    // list, the active server or the user all raise rightsChanged.
    for (auto signal : {&WorkspaceStore::serversChanged, &WorkspaceStore::activeServerIdChanged})
        connect(&m_deps.workspace, signal, this, &ServerInvites::rightsChanged);
    connect(&m_deps.auth, &AuthStore::userChanged, this, &ServerInvites::rightsChanged);
}

QJsonObject ServerInvites::server() const
{
    // Linear scan for the active server; with no match an empty object comes back, giving an empty
    // name and permission checks on an empty record.
    for (const QJsonObject &server : m_deps.workspace.servers())
        if (recordId(server) == m_deps.workspace.activeServerId())
            return server;
    return {};
}

QString ServerInvites::selfUserId() const
{
    const auto &user = m_deps.auth.user();
    return user ? recordId(*user) : QString();
}

QString ServerInvites::serverName() const { return json::text(server(), u"name"); }
bool ServerInvites::canCreate() const { return hasServerPermission(server(), QStringLiteral("CreateInvites"), selfUserId()); }
bool ServerInvites::canManage() const { return hasServerPermission(server(), QStringLiteral("ManageInvites"), selfUserId()); }

QJsonObject ServerInvites::latest() const
{
    if (!m_created.isEmpty())
        return m_created;
    // The invite created in the tab wins; otherwise the first history record; with both empty, an
    // empty object, which QML sees as an empty map.
    return m_history.records().isEmpty() ? QJsonObject() : m_history.records().first();
}

QString ServerInvites::link(const QString &code) const
{
    if (code.isEmpty())
        return {};
    // Without a websiteBase function the base passed to inviteCode::link is an empty string.
    const QString base = m_deps.websiteBase ? m_deps.websiteBase() : QString();
    return inviteCode::link(base, i18n::languageCode(i18n::currentLanguage()), code);
}

QString ServerInvites::lifetimeText(const QString &expiresAt) const
{
    // describe gives a translation key with its params, translated in the current language against
    // the injected clock.
    const auto text = inviteLifetime::describe(expiresAt, m_deps.now());
    return i18n::translate(text.key, text.params);
}

void ServerInvites::copy(const QString &text, const QString &key)
{
    if (text.isEmpty())
        return;
    // Without copyText nothing reaches the clipboard, but the mark still shows.
    if (m_deps.copyText)
        m_deps.copyText(text);
    m_copiedKey = key;
    emit copiedKeyChanged();
    m_copiedTimer.start(copiedMs);
}

// ---- the dialog ----

void ServerInvites::openDialog()
{
    m_dialogInvite = {};
    m_dialogError.clear();
    // The round is bumped before the permission check, so a prepare still running from an earlier
    // opening is dropped even when this opening is refused.
    const quint64 round = ++m_round;
    if (!canCreate()) {
        m_preparing = false;
        m_dialogError = i18n::translate(QStringLiteral("inviteModal.noPermission"));
        emit dialogChanged();
        return;
    }
    m_preparing = true;
    emit dialogChanged();
    prepare(m_deps.workspace.activeServerId(), m_permanent, round);
}

void ServerInvites::setPermanent(bool permanent)
{
    if (permanent == m_permanent)
        return;
    m_permanent = permanent;
    emit dialogChanged();
    // Reopening asks for a fresh invite with the new lifetime; the round bump drops any answer for
    // the old setting.
    openDialog();
}

QCoro::Task<void> ServerInvites::prepare(QString serverId, bool unlimited, quint64 round)
{
    QPointer<ServerInvites> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const ApiReply reply = co_await serverApi::createInvite(m_deps.rest, serverId, unlimited);
    // A later opening or switch asked for another invite: this one is not shown.
    if (!self || !ticket.isCurrent() || round != m_round)
        co_return;
    m_preparing = false;
    // A success whose body is not an object falls to the else branch; with no error value quiet is
    // false, so the generic prepareFailed text shows.
    if (reply.ok() && reply.body.isObject()) {
        m_dialogInvite = reply.body.toObject();
    } else if (!quiet(reply.error)) {
        m_dialogError = reply.error ? i18n::apiErrorMessage(*reply.error, QStringLiteral("invite.error.prepareFailed"))
                                    : i18n::translate(QStringLiteral("invite.error.prepareFailed"));
    }
    emit dialogChanged();
}

// ---- the tab ----

void ServerInvites::openTab()
{
    // Both are cleared so a switched server never shows the previous server's card or list;
    // without the manage right history stays empty.
    m_created = {};
    m_history.setRecords({});
    emit tabChanged();
    if (canManage())
        loadHistory(m_deps.workspace.activeServerId());
}

QCoro::Task<void> ServerInvites::loadHistory(QString serverId)
{
    QPointer<ServerInvites> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_loading = true;
    emit tabChanged();
    const ApiReply reply = co_await serverApi::getInvites(m_deps.rest, serverId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    // The answer is applied only if its server is still active; otherwise loading just turns off
    // and the list stays as it is.
    if (serverId == m_deps.workspace.activeServerId()) {
        if (reply.ok())
            m_history.setRecords(json::objects(reply.body));
        else if (!quiet(reply.error))
            m_deps.toasts.error(i18n::apiErrorMessage(reply.error.value_or(ApiError::fromReply(200, {})),
                                                      QStringLiteral("serverSettings.invitesLoadFailed")));
    }
    emit tabChanged();
}

void ServerInvites::createInvite(bool unlimited)
{
    // A permanent invite needs both rights; without the right to create nothing is sent.
    if (m_creating || !canCreate())
        return;
    // For example, createInvite(true) by a user with CreateInvites but not ManageInvites sends
    // unlimited false, and the success toast names the 24-hour invite.
    create(m_deps.workspace.activeServerId(), unlimited && canManage());
}

QCoro::Task<void> ServerInvites::create(QString serverId, bool unlimited)
{
    QPointer<ServerInvites> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_creating = true;
    emit tabChanged();
    const ApiReply reply = co_await serverApi::createInvite(m_deps.rest, serverId, unlimited);
    if (!self || !ticket.isCurrent())
        co_return;
    m_creating = false;
    if (reply.ok() && reply.body.isObject()) {
        m_created = reply.body.toObject();
        m_deps.toasts.success(i18n::translate(unlimited ? QStringLiteral("serverSettings.invites.createUnlimitedSuccess")
                                                        : QStringLiteral("serverSettings.invites.create24hSuccess")));
        emit tabChanged();
        if (canManage())
            co_await loadHistory(serverId);
        co_return;
    }
    if (!quiet(reply.error))
        m_deps.toasts.error(i18n::apiErrorMessage(reply.error.value_or(ApiError::fromReply(200, {})),
                                                  QStringLiteral("serverSettings.inviteCreateFailed")));
    emit tabChanged();
}

void ServerInvites::deleteInvite(const QString &inviteId)
{
    // One delete at a time; deletingId marks the row being removed.
    if (!m_deletingId.isEmpty() || !canManage())
        return;
    remove(m_deps.workspace.activeServerId(), inviteId);
}

QCoro::Task<void> ServerInvites::remove(QString serverId, QString inviteId)
{
    QPointer<ServerInvites> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_deletingId = inviteId;
    emit tabChanged();
    const ApiOutcome outcome = co_await serverApi::deleteInvite(m_deps.rest, serverId, inviteId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_deletingId.clear();
    if (outcome.ok()) {
        // The list is filtered locally, not reloaded; clearing m_created when it is the deleted
        // invite lets latest fall back to the first history record.
        QList<QJsonObject> kept;
        for (const QJsonObject &invite : m_history.records())
            if (recordId(invite) != inviteId)
                kept << invite;
        m_history.setRecords(kept);
        if (recordId(m_created) == inviteId)
            m_created = {};
        m_deps.toasts.info(i18n::translate(QStringLiteral("serverSettings.invites.deleteSuccess")));
    } else if (!quiet(outcome.error)) {
        m_deps.toasts.error(i18n::apiErrorMessage(outcome.error.value_or(ApiError::fromReply(200, {})),
                                                  QStringLiteral("serverSettings.inviteDeleteFailed")));
    }
    emit tabChanged();
}

} // namespace mirvane
