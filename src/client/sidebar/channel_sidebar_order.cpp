// The sidebar's moves: channel and category layout changes (drag or keyboard), saved
// optimistically, and voice member moves, which only ask the service.
#include "client/sidebar/channel_sidebar.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/role_hierarchy.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <QDebug>

namespace mirvane {
namespace {

// Turns the caller's kind string into a LayoutItem; any kind other than "category" or "channel"
// gives nullopt, and then moveItem and moveItemBy both return false.
std::optional<LayoutItem> layoutItem(const QString &kind, const QString &id)
{
    if (kind == u"category")
        return LayoutItem{LayoutItem::Kind::Category, id};
    if (kind == u"channel")
        return LayoutItem{LayoutItem::Kind::Channel, id};
    return std::nullopt;
}

} // namespace

bool ChannelSidebar::moveItem(const QString &kind, const QString &itemId, const QString &slotCategoryId, int slotIndex)
{
    const auto item = layoutItem(kind, itemId);
    // Nothing moves for an unknown kind or when canStartLayoutDrag refuses.
    if (!item || !canStartLayoutDrag())
        return false;
    const QString id = serverId();
    // The new lists are computed from this server's stored categories and channels; a null result
    // means the slot gives no valid layout, so the method returns false and nothing is saved.
    auto lists = computeChannelLayout(m_deps.workspace.categories().value(id), m_deps.workspace.channels().value(id),
                                      *item, LayoutSlot{slotCategoryId, slotIndex});
    if (!lists)
        return false;
    // saveLayout is a coroutine that is not awaited, so true means the local lists were replaced
    // and the request was sent, not that the service accepted it.
    saveLayout(id, std::move(*lists));
    return true;
}

bool ChannelSidebar::moveItemBy(const QString &kind, const QString &itemId, int delta)
{
    const auto item = layoutItem(kind, itemId);
    if (!item || !canStartLayoutDrag())
        return false;
    const QString id = serverId();
    // neighbourSlot turns a step such as -1 or +1 into a concrete slot; the move then goes through
    // moveItem, so the checks and the saving are the same as for a drag.
    const auto slot = neighbourSlot(m_deps.workspace.categories().value(id), m_deps.workspace.channels().value(id),
                                    *item, delta);
    return slot && moveItem(kind, itemId, slot->categoryId, slot->index);
}

QCoro::Task<void> ChannelSidebar::saveLayout(QString serverId, ChannelLayoutLists lists)
{
    // The QPointer lets the coroutine notice after the await that the sidebar was destroyed.
    QPointer<ChannelSidebar> self(this);
    // The session ticket is taken before the await; a reply that arrives after a sign-out or
    // sign-in is then dropped.
    const SessionTicket session = m_deps.rest.sessionTicket();
    // The store is updated before the request, so the sidebar redraws at once; only a failure
    // undoes it, through a reload.
    m_deps.workspace.setCategories(serverId, lists.categories);
    m_deps.workspace.setChannels(serverId, lists.channels);
    setReordering(true);
    const serverApi::ChannelLayout layout = channelLayoutOf(lists);
    const ApiOutcome outcome = co_await serverApi::reorderChannelLayout(m_deps.rest, serverId, layout);
    // For a destroyed sidebar or an ended session it returns at once, leaving the reordering flag
    // as it is.
    if (!self || !session.isCurrent())
        co_return;
    setReordering(false);
    if (outcome.ok())
        co_return;
    // A session that ended or a cancelled request gives no toast and no reload.
    if (outcome.error->sessionEnded || outcome.error->cancelled)
        co_return;
    // Whatever the service said: the fixed text, then the truth from the service.
    m_deps.toasts.error(i18n::translate(QStringLiteral("channelSidebar.reorderFailed")));
    // Reloading the server structure replaces the optimistic lists with the service's own layout.
    co_await m_deps.reloadStructure(serverId);
}

bool ChannelSidebar::canDragMember(const QString &userId) const
{
    // No member drag while a layout save is in flight or while another member move is still
    // waiting for its reply.
    if (!canMoveMembers() || m_reordering || !m_movingUserId.isEmpty())
        return false;
    const QJsonObject target = memberOf(userId);
    // Unknown users (no member record) and bots can never be dragged.
    if (target.isEmpty() || json::boolean(target, u"isBot"))
        return false;
    const QString self = selfUserId();
    // The last word belongs to canMoveMember, which compares the own member record and this
    // server's roles with the target's.
    return canMoveMember(m_server, self, memberOf(self), target, m_deps.workspace.roles().value(serverId()));
}

bool ChannelSidebar::moveMember(const QString &userId, const QString &fromChannelId, const QString &targetChannelId)
{
    if (targetChannelId.isEmpty() || targetChannelId == fromChannelId || !canDragMember(userId))
        return false;
    bool voiceTarget = false;
    // Every channel of the server is scanned; the move is allowed only when the target id belongs
    // to a voice channel, and an unknown id leaves voiceTarget false.
    for (const QJsonObject &channel : m_deps.workspace.channels().value(serverId()))
        if (recordId(channel) == targetChannelId)
            voiceTarget = json::text(channel, u"type") == u"voice";
    if (!voiceTarget)
        return false;
    // Not awaited: true means the request was sent, and the member only moves when voice events
    // arrive.
    sendMemberMove(serverId(), userId, targetChannelId);
    return true;
}

QCoro::Task<void> ChannelSidebar::sendMemberMove(QString serverId, QString userId, QString channelId)
{
    QPointer<ChannelSidebar> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    // A non-empty moving user id makes canDragMember refuse every drag until the reply comes.
    setMovingUserId(userId);
    // Nothing moves here: the hub's voice events bring the new state.
    const ApiOutcome outcome = co_await serverApi::moveMemberVoiceChannel(m_deps.rest, serverId, userId, channelId);
    if (!self || !session.isCurrent())
        co_return;
    setMovingUserId({});
    // Session ends and cancellations stay silent; other failures show the service's message, with
    // moveMemberFailed used as the fallback text.
    if (!outcome.ok() && !outcome.error->sessionEnded && !outcome.error->cancelled)
        m_deps.toasts.error(i18n::apiErrorMessage(*outcome.error, QStringLiteral("moderation.moveMemberFailed")));
}

} // namespace mirvane
