// The management dialogs' actions: create, edit and delete channels and categories, and
// leave or delete the server. Failures show the fixed text of each action and keep the
// dialog open (actionFinished with ok false).
#include "client/sidebar/channel_sidebar.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/app/voice_actions.h"
#include "client/i18n/translate.h"
#include "client/state/permission_rules.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {
namespace {

// Where a new item waits before the layout places it: the largest exact integer.
constexpr double unplacedPosition = 9007199254740991.0;

// Ended sessions and cancelled requests stay silent; only other failures raise a toast.
bool quietFailure(const ApiError &error) { return error.sessionEnded || error.cancelled; }

} // namespace

void ChannelSidebar::createChannel(const QString &name, const QString &topic, const QString &type,
                                   const QString &slotCategoryId, int slotIndex)
{
    // The topic is cut to 120 characters before trimming. Any type other than "voice" is sent as
    // "text", and an empty slot category sends no category at all.
    serverApi::NewChannel channel{name.trimmed(), topic.left(120).trimmed(),
                                  type == u"voice" ? QStringLiteral("voice") : QStringLiteral("text"),
                                  slotCategoryId.isEmpty() ? std::nullopt : std::optional<QString>(slotCategoryId)};
    // A name that is blank after trimming makes runCreate refuse the action.
    const bool named = !channel.name.isEmpty();
    // The lambda copies channel, so the request later sends exactly the values built here.
    runCreate(QStringLiteral("createChannel"), QStringLiteral("channelSidebar.createChannelFailed"), named,
              LayoutItem::Kind::Channel, LayoutSlot{slotCategoryId, slotIndex},
              [this, channel](QString serverId) { return serverApi::createChannel(m_deps.rest, serverId, channel); });
}

void ChannelSidebar::createCategory(const QString &name, int slotIndex)
{
    const QString trimmed = name.trimmed();
    runCreate(QStringLiteral("createCategory"), QStringLiteral("channelSidebar.createCategoryFailed"),
              !trimmed.isEmpty(), LayoutItem::Kind::Category, LayoutSlot{QString(), slotIndex},
              [this, trimmed](QString serverId) { return serverApi::createCategory(m_deps.rest, serverId, trimmed); });
}

QCoro::Task<void> ChannelSidebar::runCreate(QString action, QString failedKey, bool named, LayoutItem::Kind kind,
                                            LayoutSlot slot, std::function<QCoro::Task<ApiReply>(QString)> request)
{
    // The id is read once, so the request and the placement target this server even if another one
    // is shown by the time the reply arrives.
    const QString id = serverId();
    // Each refusal still emits actionFinished with false, so the dialog leaves its waiting state.
    // Categories are also gated on CreateChannels.
    if (m_busy || id.isEmpty() || !named || !canCreateChannels()) {
        emit actionFinished(action, false);
        co_return;
    }
    // The QPointer detects destruction during the await, and the ticket detects a session change.
    // In either case the coroutine returns without clearing busy or emitting anything.
    QPointer<ChannelSidebar> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    setBusy(true);
    const ApiReply reply = co_await request(id);
    if (!self || !session.isCurrent())
        co_return;
    setBusy(false);
    // A successful reply whose body is not a JSON object also fails. Because it carries no error
    // to inspect, it always toasts; reply.error is read only when the reply is not ok.
    if (!reply.ok() || !reply.body.isObject()) {
        if (reply.ok() || !quietFailure(*reply.error))
            m_deps.toasts.error(i18n::translate(failedKey));
        emit actionFinished(action, false);
        co_return;
    }
    const QJsonObject created = reply.body.toObject();
    co_await createAt(action, id, created, kind, slot);
}

// Puts the created item last, then moves it into its slot and saves the layout; without a
// layout (the slot went away meanwhile) the structure is reloaded instead.
QCoro::Task<void> ChannelSidebar::createAt(QString action, QString serverId, QJsonObject created,
                                           LayoutItem::Kind kind, LayoutSlot slot)
{
    QPointer<ChannelSidebar> self(this);
    // The copies are edited, not the store, which changes only through saveLayout or the reload.
    // The created record gets the unplaced position before being added.
    created.insert(QStringLiteral("position"), unplacedPosition);
    RecordList categories = m_deps.workspace.categories().value(serverId);
    RecordList channels = m_deps.workspace.channels().value(serverId);
    const QString createdId = recordId(created);
    const auto sameId = [&](const QJsonObject &r) { return recordId(r) == createdId; };
    RecordList &list = kind == LayoutItem::Kind::Category ? categories : channels;
    // Removing a same-id entry first keeps the item from appearing twice.
    list.removeIf(sameId); // the hub may have delivered it already
    list << created;
    // The dialog closes as soon as the item exists, before the layout is saved, so a later layout
    // failure does not reopen it.
    emit actionFinished(action, true);
    const LayoutItem item{kind, createdId};
    auto lists = computeChannelLayout(categories, channels, item, slot);
    // computeChannelLayout gave no lists, so the whole structure is reloaded instead.
    if (!lists) {
        co_await m_deps.reloadStructure(serverId);
        co_return;
    }
    // Saves only if the sidebar still exists and still shows the server the lists were computed
    // from.
    if (self && self->serverId() == serverId)
        co_await saveLayout(serverId, std::move(*lists));
}

void ChannelSidebar::updateChannel(const QString &channelId, const QString &name, const QString &topic)
{
    // The server id is captured now, so the request targets the server shown when the dialog
    // acted.
    const QString id = serverId();
    const QString trimmedName = name.trimmed();
    // The name is trimmed and the topic cut to 120 characters but not trimmed. A blank name is not
    // refused here.
    const QString cut = topic.left(120);
    runChange(QStringLiteral("updateChannel"), QStringLiteral("channelSidebar.updateChannelFailed"),
              [this, id, channelId, trimmedName, cut]() -> QCoro::Task<ApiOutcome> {
                  const ApiReply reply = co_await serverApi::updateChannel(m_deps.rest, id, channelId, trimmedName, cut);
                  // The reply body is dropped; only its error reaches runChange.
                  co_return ApiOutcome{reply.error};
              });
}

void ChannelSidebar::updateCategory(const QString &categoryId, const QString &name)
{
    const QString id = serverId();
    const QString trimmedName = name.trimmed();
    runChange(QStringLiteral("updateCategory"), QStringLiteral("channelSidebar.updateCategoryFailed"),
              [this, id, categoryId, trimmedName]() -> QCoro::Task<ApiOutcome> {
                  const ApiReply reply = co_await serverApi::updateCategory(m_deps.rest, id, categoryId, trimmedName);
                  co_return ApiOutcome{reply.error};
              });
}

void ChannelSidebar::deleteChannel(const QString &channelId)
{
    const QString id = serverId();
    runChange(QStringLiteral("deleteChannel"), QStringLiteral("channelSidebar.deleteChannelFailed"),
              [this, id, channelId]() { return serverApi::deleteChannel(m_deps.rest, id, channelId); });
}

void ChannelSidebar::deleteCategory(const QString &categoryId)
{
    const QString id = serverId();
    runChange(QStringLiteral("deleteCategory"), QStringLiteral("channelSidebar.deleteCategoryFailed"),
              [this, id, categoryId]() { return serverApi::deleteCategory(m_deps.rest, id, categoryId); });
}

QCoro::Task<void> ChannelSidebar::runChange(QString action, QString fallbackKey,
                                            std::function<QCoro::Task<ApiOutcome>()> request)
{
    const QString id = serverId();
    // Unlike runCreate, no permission or name check happens here; only a running action or a
    // missing server refuses.
    if (m_busy || id.isEmpty()) {
        emit actionFinished(action, false);
        co_return;
    }
    QPointer<ChannelSidebar> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    setBusy(true);
    const ApiOutcome outcome = co_await request();
    // Returns silently, as in runCreate, when the sidebar is gone or the session changed during
    // the request.
    if (!self || !session.isCurrent())
        co_return;
    setBusy(false);
    if (!outcome.ok()) {
        if (!quietFailure(*outcome.error))
            m_deps.toasts.error(i18n::translate(fallbackKey));
        emit actionFinished(action, false);
        co_return;
    }
    // The dialog closes before the reload, which brings the server's own version of the change
    // into the store.
    emit actionFinished(action, true);
    co_await m_deps.reloadStructure(id);
}

void ChannelSidebar::leaveOrDeleteServer() { runLeaveOrDelete(serverId(), false); }

void ChannelSidebar::leaveOrDeleteRailServer(const QString &serverId) { runLeaveOrDelete(serverId, true); }

bool ChannelSidebar::ownsServer(const QString &serverId) const
{
    for (const QJsonObject &server : m_deps.workspace.servers())
        if (recordId(server) == serverId)
            return isServerOwner(server, selfUserId());
    return false;
}

QString ChannelSidebar::serverName(const QString &serverId) const
{
    for (const QJsonObject &server : m_deps.workspace.servers())
        if (recordId(server) == serverId)
            return json::text(server, u"name");
    return {};
}

QCoro::Task<void> ChannelSidebar::runLeaveOrDelete(QString id, bool fromRail)
{
    // The owner deletes and anyone else leaves. The action name is chosen before the guard, so
    // even a refusal reports the right action.
    const bool deleting = ownsServer(id);
    const QString action = deleting ? QStringLiteral("deleteServer") : QStringLiteral("leaveServer");
    if (m_busy || id.isEmpty()) {
        emit actionFinished(action, false);
        co_return;
    }
    QPointer<ChannelSidebar> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    setBusy(true);
    // Voice in this server ends first.
    bool inThisServer = false;
    // Voice counts as in this server when the active voice channel is one of its channels.
    if (m_deps.voice.activeScope() == u"channel")
        for (const QJsonObject &channel : m_deps.workspace.channels().value(id))
            inThisServer = inThisServer || recordId(channel) == m_deps.voice.activeChannelId();
    const bool shown = m_deps.navigation.activeWorkspace() == u"server" && m_deps.workspace.activeServerId() == id;
    // From the sidebar, voice always ends. From the rail, it ends only when that server is also
    // the shown one: in a call in server A while viewing B, leaving A from the rail keeps the
    // call.
    if (inThisServer && (!fromRail || shown))
        co_await m_deps.voiceActions.leaveVoiceChannel();
    // Leaving voice awaited, so destruction and the session are checked again before the request.
    if (!self || !session.isCurrent())
        co_return;
    ApiOutcome outcome;
    if (deleting)
        outcome = co_await serverApi::delete_(m_deps.rest, id);
    else
        outcome = co_await serverApi::leave(m_deps.rest, id);
    if (!self || !session.isCurrent())
        co_return;
    setBusy(false);
    if (!outcome.ok()) {
        if (!quietFailure(*outcome.error))
            m_deps.toasts.error(i18n::translate(deleting ? QStringLiteral("serverManage.error.delete")
                                                         : QStringLiteral("serverManage.error.leave")));
        emit actionFinished(action, false);
        co_return;
    }
    // Whether the server was shown is read before removeServer, because removing it changes the
    // server list the check relies on.
    m_deps.leaveHubGroup(id);
    const bool wasShown = m_deps.navigation.activeWorkspace() == u"server" && m_deps.workspace.activeServerId() == id;
    m_deps.workspace.removeServer(id);
    // The sidebar flow goes to the friends page. The rail flow opens the first remaining server
    // only when the removed one was on screen and an openServer callback exists; otherwise
    // navigation stays as it is.
    if (!fromRail)
        m_deps.navigation.setActiveWorkspace(QStringLiteral("friends"));
    else if (wasShown && !m_deps.workspace.servers().isEmpty() && m_deps.openServer)
        m_deps.openServer(recordId(m_deps.workspace.servers().first()));
    m_deps.toasts.success(i18n::translate(deleting ? QStringLiteral("serverManage.success.delete")
                                                   : QStringLiteral("serverManage.success.leave")));
    emit actionFinished(action, true);
}

} // namespace mirvane
