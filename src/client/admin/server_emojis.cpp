/*
 * Backs the emojis tab of the server settings: it loads the active server's emojis into a local
 * list and an external list, keeps a name-and-file form for uploads, and renames or deletes local
 * emojis. Each network action is a coroutine that sets a busy state, awaits the service, then
 * drops the answer if the object is gone or the session changed. A successful change runs
 * changed(), which calls the emojisChanged hook, reloads the list and reloads the server.
 * Switching server empties the lists and the form, and nothing loads until open().
 */
#include "client/admin/server_emojis.h"

#include "client/admin/admin_scope.h"
#include "client/api/json_read.h"
#include "client/api/rest_transport.h"
#include "client/api/server_api.h"
#include "client/i18n/translate.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace mirvane {

namespace {
// Names are cut to this many characters both while typing and on rename.
constexpr int nameLimit = 32;
} // namespace

namespace emojiRules {

bool isAnimated(const QString &contentType, const QString &fileName)
{
    // Either a GIF content type or a ".gif" file name marks the emoji as animated; both tests
    // ignore case.
    return contentType.compare(u"image/gif", Qt::CaseInsensitive) == 0 ||
           fileName.endsWith(u".gif", Qt::CaseInsensitive);
}

} // namespace emojiRules

ServerEmojis::ServerEmojis(ServerEmojisDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_local(nullptr), m_external(nullptr)
{
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, this, &ServerEmojis::serverChanged);
    // The server is remembered so serverChanged can ignore signals that leave it the same.
    m_serverId = m_deps.workspace.activeServerId();
}

// Another server: its emojis are loaded when the tab opens, and the form starts empty.
void ServerEmojis::serverChanged()
{
    if (m_deps.workspace.activeServerId() == m_serverId)
        return;
    m_serverId = m_deps.workspace.activeServerId();
    // The old server's records are cleared so they are never shown for the new one.
    m_local.setRecords({});
    m_external.setRecords({});
    clearForm();
    emit stateChanged();
}

void ServerEmojis::setName(const QString &name)
{
    // Longer names are cut to nameLimit; a name equal to the current one emits nothing.
    const QString limited = name.left(nameLimit);
    if (limited == m_name)
        return;
    m_name = limited;
    emit formChanged();
}

void ServerEmojis::setFilePath(const QString &path)
{
    // Views may pass a file URL: a local file URL becomes a plain path, and anything else is kept
    // as given.
    const QUrl url(path);
    const QString local = url.isLocalFile() ? url.toLocalFile() : path;
    if (local == m_filePath)
        return;
    m_filePath = local;
    emit formChanged();
}

QString ServerEmojis::fileName() const { return m_filePath.isEmpty() ? QString() : QFileInfo(m_filePath).fileName(); }

void ServerEmojis::clearForm()
{
    m_name.clear();
    m_filePath.clear();
    emit formChanged();
}

bool ServerEmojis::isLocal(const QString &emojiId) const
{
    // Only ids in the local list count, so external emojis can be neither renamed nor removed.
    const auto &records = m_local.records();
    return std::any_of(records.cbegin(), records.cend(),
                       [&](const QJsonObject &emoji) { return recordId(emoji) == emojiId; });
}

void ServerEmojis::open() { load(m_deps.workspace.activeServerId()); }

QCoro::Task<void> ServerEmojis::load(QString serverId)
{
    // With no active server, nothing is fetched and no state changes.
    if (serverId.isEmpty())
        co_return;
    QPointer<ServerEmojis> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    m_loading = true;
    emit stateChanged();
    const ApiReply reply = co_await serverApi::getEmojis(m_deps.rest, serverId);
    // The answer is also dropped when the user switched server meanwhile, so one server's emojis
    // never fill another's lists.
    if (!self || !ticket.isCurrent() || serverId != m_deps.workspace.activeServerId())
        co_return;
    m_loading = false;
    if (reply.ok()) {
        QList<QJsonObject> local;
        QList<QJsonObject> external;
        for (const QJsonObject &emoji : json::objects(reply.body))
            (json::boolean(emoji, u"isExternal") ? external : local) << emoji;
        m_local.setRecords(local);
        m_external.setRecords(external);
    } else {
        // On failure the previous lists stay as they were.
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.emojisLoadFailed"));
    }
    emit stateChanged();
}

void ServerEmojis::create()
{
    // Only one upload runs at a time. The file is checked before the name, so only the first
    // missing field is reported.
    if (m_creating)
        return;
    if (m_filePath.isEmpty()) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("serverSettings.emojis.fileRequired")));
        return;
    }
    if (m_name.trimmed().isEmpty()) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("serverSettings.emojis.nameRequired")));
        return;
    }
    // The server id is read now, so a later switch does not redirect the upload; the trimmed name
    // is sent.
    upload(m_deps.workspace.activeServerId(), m_name.trimmed(), m_filePath);
}

QCoro::Task<void> ServerEmojis::upload(QString serverId, QString name, QString path)
{
    QPointer<ServerEmojis> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // The file is described before the upload; a failed description only shows after the upload,
    // as a create failure.
    const std::optional<UploadFile> file = imageUpload::describe(path);
    m_creating = true;
    emit stateChanged();
    RestTransport &rest = m_deps.rest;
    // The request captures the transport by reference and the server id by copy.
    imageUpload::SessionRequest request = [&rest, serverId](UploadFile file) {
        return serverApi::createEmojiUploadSession(rest, serverId, file);
    };
    const imageUpload::Outcome sent = co_await imageUpload::send(std::move(request), m_deps.upload, path);
    if (!self || !ticket.isCurrent())
        co_return;
    // Without an object key the upload failed, and without a file description the animated flag
    // cannot be set, so no emoji is created.
    if (sent.objectKey.isEmpty() || !file) {
        m_creating = false;
        emit stateChanged();
        adminScope::toastFailure(m_deps.toasts, sent.error, QStringLiteral("serverSettings.emojiCreateFailed"));
        co_return;
    }
    serverApi::NewEmoji emoji;
    emoji.name = name;
    emoji.objectKey = sent.objectKey;
    // For example, content type "IMAGE/GIF" or a name "wave.GIF" gives an animated emoji.
    emoji.isAnimated = emojiRules::isAnimated(file->contentType, file->fileName);
    const ApiReply reply = co_await serverApi::createEmoji(rest, serverId, emoji);
    if (!self || !ticket.isCurrent())
        co_return;
    m_creating = false;
    emit stateChanged();
    if (!reply.ok()) {
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.emojiCreateFailed"));
        co_return;
    }
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.emojis.createSuccess")));
    // The form is cleared only when the same server is still active, because serverChanged has
    // already cleared it otherwise.
    if (serverId == m_deps.workspace.activeServerId())
        clearForm();
    co_await changed(serverId);
}

// After a change: the list, the server and the reaction picker's copy are fetched again.
QCoro::Task<void> ServerEmojis::changed(QString serverId)
{
    QPointer<ServerEmojis> self(this);
    // The hook is optional and gets the server the change was made in, before the list is
    // reloaded.
    if (m_deps.emojisChanged)
        m_deps.emojisChanged(serverId);
    co_await load(serverId);
    // If the object was destroyed during the list reload, the server reload is skipped.
    if (!self)
        co_return;
    co_await m_deps.reloadServer(serverId);
}

void ServerEmojis::rename(const QString &emojiId, const QString &name)
{
    // Only one rename runs at a time, and only local emojis may be renamed.
    if (!m_savingId.isEmpty() || !isLocal(emojiId))
        return;
    // Trimming comes before the length cut, so surrounding spaces do not use up the limit; a name
    // of only spaces is refused.
    const QString trimmed = name.trimmed().left(nameLimit);
    if (trimmed.isEmpty()) {
        m_deps.toasts.error(i18n::translate(QStringLiteral("serverSettings.emojis.nameEmpty")));
        return;
    }
    saveName(m_deps.workspace.activeServerId(), emojiId, trimmed);
}

QCoro::Task<void> ServerEmojis::saveName(QString serverId, QString emojiId, QString name)
{
    QPointer<ServerEmojis> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // m_savingId names the emoji whose rename is in flight, so views can mark that one row.
    m_savingId = emojiId;
    emit stateChanged();
    const ApiReply reply = co_await serverApi::updateEmoji(m_deps.rest, serverId, emojiId, name);
    if (!self || !ticket.isCurrent())
        co_return;
    m_savingId.clear();
    emit stateChanged();
    if (!reply.ok()) {
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.emojiUpdateFailed"));
        co_return;
    }
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.emojis.updateSuccess")));
    co_await changed(serverId);
}

void ServerEmojis::remove(const QString &emojiId)
{
    // Only one delete runs at a time, and only local emojis may be deleted.
    if (!m_deletingId.isEmpty() || !isLocal(emojiId))
        return;
    drop(m_deps.workspace.activeServerId(), emojiId);
}

QCoro::Task<void> ServerEmojis::drop(QString serverId, QString emojiId)
{
    QPointer<ServerEmojis> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // m_deletingId names the emoji whose deletion is in flight until the answer arrives.
    m_deletingId = emojiId;
    emit stateChanged();
    const ApiOutcome outcome = co_await serverApi::deleteEmoji(m_deps.rest, serverId, emojiId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_deletingId.clear();
    emit stateChanged();
    if (!outcome.ok()) {
        adminScope::toastFailure(m_deps.toasts, outcome.error, QStringLiteral("serverSettings.emojiDeleteFailed"));
        co_return;
    }
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.emojis.deleteSuccess")));
    co_await changed(serverId);
}

} // namespace mirvane
