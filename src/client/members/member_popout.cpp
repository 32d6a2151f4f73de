/*
 * Backs the member popout. It holds at most one open request and looks the member up again in the
 * workspace store on every property read. It re-emits memberChanged when members, roles, hub
 * status or the presence preference change. Opening saves the previous popout's note, then points
 * the PrivateNote at the new user and loads it, and closing clears the note. The coroutine closers
 * save first and act only if the object still exists and the same request, identified by its
 * increasing number, is still open.
 */
#include "client/members/member_popout.h"

#include "client/api/json_read.h"
#include "client/i18n/formatting.h"
#include "client/state/auth_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/permission_rules.h"
#include "client/state/presence.h"
#include "client/state/presence_preference_store.h"
#include "client/state/role_hierarchy.h"
#include "client/state/store_types.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <algorithm>

namespace mirvane {

namespace memberPopout {

namespace {
constexpr qreal margin = 16, gap = 18, lift = 24;

QList<QJsonObject> heldRoles(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    // Keeps the roles whose ids are in roleIds, leaving out the system default. It then sorts them
    // with sortRolesByHierarchy, so the first one decides the banner colour.
    const QStringList ids = json::texts(member, u"roleIds");
    QList<QJsonObject> held;
    for (const QJsonObject &role : roles)
        if (ids.contains(recordId(role)) && !json::boolean(role, u"isSystemDefault"))
            held << role;
    return sortRolesByHierarchy(held);
}
} // namespace

QString bannerColor(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    const QList<QJsonObject> held = heldRoles(member, roles);
    // Only the first held role's colour is considered; a blank colour there gives the default
    // rather than a lower role's colour.
    const QString colour = held.isEmpty() ? QString() : json::text(held.first(), u"colorHex").trimmed();
    return colour.isEmpty() ? QStringLiteral("#2b3d66") : colour;
}

QVariantList roleChips(const QJsonObject &member, const QList<QJsonObject> &roles)
{
    QVariantList chips;
    for (const QJsonObject &role : heldRoles(member, roles))
        chips << QVariantMap{{QStringLiteral("id"), recordId(role)},
                             {QStringLiteral("name"), json::text(role, u"name")},
                             {QStringLiteral("color"), json::text(role, u"colorHex").trimmed()}};
    return chips;
}

QPointF placement(const QRectF &anchor, QSizeF size, QSizeF window)
{
    // The upper bound is raised to margin when the popout is taller than the window allows, so it
    // pins to the top margin. Example: anchor top 10 gives -14, clamped up to 16.
    const qreal top = std::clamp(anchor.top() - lift, margin, std::max(margin, window.height() - size.height() - margin));
    // Prefers the anchor's right side and flips left if that would pass the right margin. Example:
    // window 1000, popout width 300, anchor right 800 gives 818 + 300 > 984, so left becomes
    // anchor.left - 318, clamped to at least 16.
    qreal left = anchor.right() + gap;
    if (left + size.width() > window.width() - margin)
        left = std::clamp(anchor.left() - size.width() - gap, margin,
                          std::max(margin, window.width() - size.width() - margin));
    return {left, top};
}

} // namespace memberPopout

MemberPopout::MemberPopout(MemberPopoutDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_note(m_deps.rest, m_deps.toasts, QStringLiteral("members.popout.noteSaveFailed"))
{
    // A membership change may remove the shown member, so it goes through followMembers; the other
    // signals only refresh the content.
    connect(&m_deps.workspace, &WorkspaceStore::membersChanged, this, &MemberPopout::followMembers);
    connect(&m_deps.workspace, &WorkspaceStore::rolesChanged, this, &MemberPopout::memberChanged);
    connect(&m_deps.hubStatus, &HubStatusStore::statusChanged, this, &MemberPopout::memberChanged);
    connect(&m_deps.presence, &PresencePreferenceStore::preferenceChanged, this, &MemberPopout::memberChanged);
    // Signing out closes at once, without saving the note.
    connect(&m_deps.auth, &AuthStore::userChanged, this, [this] {
        if (!m_deps.auth.user())
            closeNow();
    });
}

std::optional<QJsonObject> MemberPopout::member() const
{
    if (!m_request)
        return std::nullopt;
    // Linear search of the server's member list; an unknown server or user gives nullopt, and
    // every content getter repeats this search.
    for (const QJsonObject &record : m_deps.workspace.members().value(m_request->serverId))
        if (json::text(record, u"userId") == m_request->userId)
            return record;
    return std::nullopt;
}

void MemberPopout::openPopout(const QString &serverId, const QString &userId, const QRectF &anchorRect,
                              const QString &source)
{
    if (serverId.isEmpty() || userId.isEmpty())
        return;
    // The note of the popout shown before is saved on its way out.
    if (m_request)
        m_note.save();
    const std::optional<Request> before = m_request;
    // The request is set before checking, because member() reads m_request. If the user is not
    // listed, the previous request is restored and an open popout stays as it was.
    m_request = Request{++m_requests, serverId, userId, anchorRect, source};
    if (!member()) {
        m_request = before;
        return;
    }
    // Roles collapse and the note switches user before the signals fire, so views read the new
    // state; the note loads afterwards.
    m_rolesExpanded = false;
    m_note.begin(userId);
    emit openChanged();
    emit memberChanged();
    m_note.load();
}

void MemberPopout::followMembers()
{
    if (!m_request)
        return;
    // A member removed from the server (kick, ban, leave) takes the popout with them.
    if (!member())
        closeNow();
    else
        emit memberChanged();
}

void MemberPopout::closeNow()
{
    if (!m_request)
        return;
    m_request.reset();
    m_note.clear();
    emit openChanged();
    emit memberChanged();
}

QCoro::Task<void> MemberPopout::closeAfterSaving()
{
    if (!m_request)
        co_return;
    // The save can outlive this object or overlap a newer open, so both are checked after
    // resuming; a popout opened meanwhile stays open.
    QPointer<MemberPopout> self(this);
    const quint64 number = m_request->number;
    co_await m_note.save();
    if (!self || !m_request || m_request->number != number)
        co_return;
    closeNow();
}

QCoro::Task<void> MemberPopout::openProfileAfterSaving()
{
    if (!m_request)
        co_return;
    QPointer<MemberPopout> self(this);
    // Copied because closeNow() resets m_request before the profile is opened.
    const Request request = *m_request;
    co_await m_note.save();
    if (!self || !m_request || m_request->number != request.number)
        co_return;
    closeNow();
    if (m_deps.openProfile)
        m_deps.openProfile(request.userId, request.serverId);
}

void MemberPopout::expandRoles()
{
    if (m_rolesExpanded)
        return;
    m_rolesExpanded = true;
    emit memberChanged();
}

QPointF MemberPopout::placement(QSizeF size, QSizeF window) const
{
    return memberPopout::placement(anchorRect(), size, window);
}

// ---- what the popout shows ----

QString MemberPopout::label() const
{
    const auto record = member();
    return record ? memberLabel(*record) : QString();
}

QString MemberPopout::username() const
{
    const auto record = member();
    return record ? json::text(*record, u"username") : QString();
}

QString MemberPopout::avatarUrl() const
{
    const auto record = member();
    return record ? json::text(*record, u"avatarUrl") : QString();
}

bool MemberPopout::isBot() const
{
    const auto record = member();
    return record && json::boolean(*record, u"isBot");
}

QString MemberPopout::presence() const
{
    const auto record = member();
    if (!record)
        return presence::offline;
    const auto &user = m_deps.auth.user();
    // For the signed-in user, presence comes from their own preference and hub status instead of
    // the member record.
    if (user && recordId(*user) == m_request->userId)
        return presence::effective(m_deps.presence.preference(), m_deps.hubStatus.status());
    return json::presence(*record);
}

QString MemberPopout::joinedText() const
{
    const auto record = member();
    const QString joined = record ? json::text(*record, u"joinedAt") : QString();
    // An empty joinedAt gives empty text instead of a formatted time.
    return joined.isEmpty() ? QString() : i18n::formatRelativeTime(joined);
}

QString MemberPopout::bannerColor() const
{
    const auto record = member();
    // Without a member the role list is empty too, so the default banner colour is returned.
    return memberPopout::bannerColor(record.value_or(QJsonObject()),
                                     record ? m_deps.workspace.roles().value(m_request->serverId) : QList<QJsonObject>());
}

QVariantList MemberPopout::shownRoles() const
{
    const auto record = member();
    if (!record)
        return {};
    QVariantList chips = memberPopout::roleChips(*record, m_deps.workspace.roles().value(m_request->serverId));
    // Example: 6 chips unexpanded shows 4, and moreRoles reports 2.
    if (!m_rolesExpanded && chips.size() > chipsBeforeExpansion)
        chips = chips.mid(0, chipsBeforeExpansion);
    return chips;
}

int MemberPopout::moreRoles() const
{
    const auto record = member();
    if (!record || m_rolesExpanded)
        return 0;
    const qsizetype all = memberPopout::roleChips(*record, m_deps.workspace.roles().value(m_request->serverId)).size();
    // Clamped at 0, so a member with 4 roles or fewer reports none hidden.
    return int(std::max<qsizetype>(0, all - chipsBeforeExpansion));
}

} // namespace mirvane
