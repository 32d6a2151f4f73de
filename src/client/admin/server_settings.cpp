/*
 * ServerSettings keeps the settings dialog in step with the active server and the signed-in user's
 * rights, and runs the general tab's edits. followRights runs whenever the server list, the active
 * server or the user changes. It rebuilds the visible tabs, and when the tabs or the server change
 * it picks the first tab again. saveName, uploadImage and removeImage check a busy flag and edit
 * rights, then start a coroutine. The coroutine sets the flag and calls the service. It stops
 * quietly if this object was destroyed or the session ticket changed. Otherwise it shows a toast,
 * writes the returned server into the workspace list through replaceServer, and awaits a reload of
 * that server.
 */
#include "client/admin/server_settings.h"

#include "client/admin/admin_scope.h"
#include "client/admin/settings_tabs.h"
#include "client/api/json_read.h"
#include "client/api/rest_transport.h"
#include "client/api/server_api.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <QUrl>

namespace mirvane {

namespace {

QString localPath(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    return url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
}

// Any kind other than exactly "icon" counts as the background.
bool isIcon(const QString &kind) { return kind == u"icon"; }

} // namespace

ServerSettings::ServerSettings(ServerSettingsDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Connecting before the first followRights call means a change that arrives later is not
    // missed. The call on the last line then sets the tabs before any view reads them.
    for (auto signal : {&WorkspaceStore::serversChanged, &WorkspaceStore::activeServerIdChanged})
        connect(&m_deps.workspace, signal, this, &ServerSettings::followRights);
    connect(&m_deps.auth, &AuthStore::userChanged, this, &ServerSettings::followRights);
    followRights();
}

QJsonObject ServerSettings::server() const { return adminScope::activeServer(m_deps.workspace); }

bool ServerSettings::isOwner() const
{
    // An empty self id never matches, so a signed-out user is never the owner, even of a server
    // whose ownerId text is empty.
    const QString self = adminScope::selfUserId(m_deps.auth);
    return !self.isEmpty() && json::text(server(), u"ownerId") == self;
}

bool ServerSettings::canEdit() const
{
    return adminScope::may(m_deps.workspace, m_deps.auth, QStringLiteral("ManageServerSettings"));
}

QString ServerSettings::initials() const
{
    // Takes the first letter of each of the first two words, uppercased. "my cool server" gives
    // "MC", and a blank name gives an empty string.
    const QStringList words = json::text(server(), u"name").split(u' ', Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        letters += words[i].left(1);
    return letters.toUpper();
}

// The tabs follow the server and the user's rights; when they change the first tab is
// chosen again.
void ServerSettings::followRights()
{
    const QJsonObject current = server();
    const QString userId = adminScope::selfUserId(m_deps.auth);
    const QStringList tabs = settingsTabs::visible(current, userId);
    const QString serverId = recordId(current);
    // This is emitted on every call, because the name, rights or owner may change even when the
    // tabs stay the same.
    emit serverChanged();
    // Comparing the server id as well as the tabs means that moving to another server with
    // identical tabs still resets to its first tab. The same tabs on the same server keep the
    // user's chosen tab.
    if (tabs == m_tabs && serverId == m_tabsServerId)
        return;
    m_tabs = tabs;
    m_tabsServerId = serverId;
    emit tabsChanged();
    setCurrentTab(settingsTabs::first(current, userId));
}

void ServerSettings::setCurrentTab(const QString &tab)
{
    // An unchanged tab emits nothing, so writes through the QML property do not echo back.
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    emit currentTabChanged();
}

void ServerSettings::open()
{
    setCurrentTab(settingsTabs::first(server(), adminScope::selfUserId(m_deps.auth)));
}

void ServerSettings::setBusy(const QString &kind, bool busy)
{
    (isIcon(kind) ? m_iconBusy : m_backgroundBusy) = busy;
    emit busyChanged();
}

void ServerSettings::replaceServer(const QJsonObject &saved)
{
    // A saved server without an id is ignored. Every entry with that id is replaced by the saved
    // object, and the list is written back even when nothing matched.
    const QString id = recordId(saved);
    if (id.isEmpty())
        return;
    RecordList servers = m_deps.workspace.servers();
    for (QJsonObject &server : servers)
        if (recordId(server) == id)
            server = saved;
    m_deps.workspace.setServers(servers);
}

void ServerSettings::saveName(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Blank names, a save already running, or missing rights are ignored. The rename targets
    // whichever server is active at call time.
    if (m_saving || trimmed.isEmpty() || !canEdit())
        return;
    rename(m_deps.workspace.activeServerId(), trimmed);
}

QCoro::Task<void> ServerSettings::rename(QString serverId, QString name)
{
    // The QPointer notices if this object is destroyed during the await. The ticket is taken
    // before the request, so a reply that belongs to a session which ended meanwhile is dropped.
    QPointer<ServerSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_saving = true;
    emit busyChanged();
    const ApiReply reply = co_await serverApi::update(m_deps.rest, serverId, name);
    if (!self || !ticket.isCurrent())
        co_return;
    m_saving = false;
    emit busyChanged();
    // Only an ok reply whose body is a JSON object is accepted, because replaceServer stores that
    // object as the server.
    if (!reply.ok() || !reply.body.isObject()) {
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.updateFailed"));
        co_return;
    }
    replaceServer(reply.body.toObject());
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.general.updateSuccess")));
    // This is emitted before the reload is awaited, so the dialog closes without waiting for it.
    emit closeRequested();
    co_await m_deps.reloadServer(serverId);
}

void ServerSettings::uploadImage(const QString &kind, const QString &path)
{
    // The busy flag of the given kind blocks a second upload or removal of the same image, while
    // the other image can still change.
    if ((isIcon(kind) ? m_iconBusy : m_backgroundBusy) || path.isEmpty() || !canEdit())
        return;
    upload(m_deps.workspace.activeServerId(), isIcon(kind) ? QStringLiteral("icon") : QStringLiteral("background"),
           localPath(path));
}

QCoro::Task<void> ServerSettings::upload(QString serverId, QString kind, QString path)
{
    QPointer<ServerSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const bool icon = isIcon(kind);
    const QString failedKey = icon ? QStringLiteral("serverSettings.avatarUploadFailed")
                                   : QStringLiteral("serverSettings.bannerUploadFailed");
    setBusy(kind, true);
    RestTransport &rest = m_deps.rest;
    // The session endpoint, icon or background, is fixed by the kind read at the start. serverId
    // is captured by value because the request runs after this coroutine has suspended.
    imageUpload::SessionRequest request = [&rest, serverId, icon](UploadFile file) {
        return icon ? serverApi::createIconUploadSession(rest, serverId, file)
                    : serverApi::createBackgroundUploadSession(rest, serverId, file);
    };
    const imageUpload::Outcome sent = co_await imageUpload::send(std::move(request), m_deps.upload, path);
    if (!self || !ticket.isCurrent())
        co_return;
    // An empty objectKey means the file was not stored. The flag is cleared and the send error is
    // shown under the kind's failure key.
    if (sent.objectKey.isEmpty()) {
        setBusy(kind, false);
        adminScope::toastFailure(m_deps.toasts, sent.error, failedKey);
        co_return;
    }
    ApiReply reply;
    if (icon)
        reply = co_await serverApi::finalizeIconUpload(rest, serverId, sent.objectKey);
    else
        reply = co_await serverApi::finalizeBackgroundUpload(rest, serverId, sent.objectKey);
    // The finalize await opens a second window in which this object or the session may go away, so
    // both are checked again.
    if (!self || !ticket.isCurrent())
        co_return;
    // The flag is cleared before the reply is judged, so it is freed on failure as well as on
    // success.
    setBusy(kind, false);
    if (!reply.ok() || !reply.body.isObject()) {
        adminScope::toastFailure(m_deps.toasts, reply.error, failedKey);
        co_return;
    }
    replaceServer(reply.body.toObject());
    m_deps.toasts.success(i18n::translate(icon ? QStringLiteral("serverSettings.general.iconUpdated")
                                               : QStringLiteral("serverSettings.general.backgroundUpdated")));
    co_await m_deps.reloadServer(serverId);
}

void ServerSettings::removeImage(const QString &kind)
{
    if ((isIcon(kind) ? m_iconBusy : m_backgroundBusy) || !canEdit())
        return;
    remove(m_deps.workspace.activeServerId(), isIcon(kind) ? QStringLiteral("icon") : QStringLiteral("background"));
}

QCoro::Task<void> ServerSettings::remove(QString serverId, QString kind)
{
    QPointer<ServerSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const bool icon = isIcon(kind);
    setBusy(kind, true);
    ApiReply reply;
    if (icon)
        reply = co_await serverApi::deleteIcon(m_deps.rest, serverId);
    else
        reply = co_await serverApi::deleteBackground(m_deps.rest, serverId);
    // Same checks as the upload: a destroyed object or an ended session leaves the result unused.
    if (!self || !ticket.isCurrent())
        co_return;
    setBusy(kind, false);
    if (!reply.ok() || !reply.body.isObject()) {
        adminScope::toastFailure(m_deps.toasts, reply.error,
                                 icon ? QStringLiteral("serverSettings.avatarRemoveFailed")
                                      : QStringLiteral("serverSettings.bannerRemoveFailed"));
        co_return;
    }
    replaceServer(reply.body.toObject());
    m_deps.toasts.success(i18n::translate(icon ? QStringLiteral("serverSettings.general.iconRemoved")
                                               : QStringLiteral("serverSettings.general.backgroundRemoved")));
    co_await m_deps.reloadServer(serverId);
}

} // namespace mirvane
