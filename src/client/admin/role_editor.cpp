/*
 * RoleEditor backs the role settings tab. It mirrors the active server's roles from the workspace
 * store into an ordered list, custom roles first and system defaults after, and keeps a selection
 * and an editable draft of the selected role. It sends create, save, delete and reorder calls, and
 * any change to the workspace's roles, members, servers or active server, or to the signed-in
 * user, reruns refresh. Each call is a coroutine that drops its result when the editor is gone or
 * the session ticket is no longer current. The reload after each success brings the new records
 * back through refresh.
 */
#include "client/admin/role_editor.h"

#include "client/admin/admin_scope.h"
#include "client/admin/role_order.h"
#include "client/api/json_read.h"
#include "client/api/rest_transport.h"
#include "client/api/server_api.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/role_hierarchy.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>

namespace mirvane {

namespace {
constexpr int nameLimit = 64;
} // namespace

RoleEditor::RoleEditor(SettingsEditorDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_roles(nullptr)
{
    for (auto signal : {&WorkspaceStore::rolesChanged, &WorkspaceStore::membersChanged,
                        &WorkspaceStore::serversChanged, &WorkspaceStore::activeServerIdChanged})
        connect(&m_deps.workspace, signal, this, &RoleEditor::refresh);
    connect(&m_deps.auth, &AuthStore::userChanged, this, &RoleEditor::refresh);
    // Run once here so the list, the locked count and the selection exist before any store signal
    // arrives.
    refresh();
}

QString RoleEditor::serverId() const { return m_deps.workspace.activeServerId(); }

// An empty list when the store holds no roles for the server.
QList<QJsonObject> RoleEditor::serverRoles() const { return m_deps.workspace.roles().value(serverId()); }

QJsonObject RoleEditor::roleById(const QString &roleId) const
{
    for (const QJsonObject &role : serverRoles())
        if (recordId(role) == roleId)
            return role;
    return {};
}

int RoleEditor::customCount() const
{
    // Counted over the displayed list, not the store.
    const auto &rows = m_roles.records();
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [](const QJsonObject &role) { return !json::boolean(role, u"isSystemDefault"); }));
}

bool RoleEditor::canCreate() const
{
    const QString self = adminScope::selfUserId(m_deps.auth);
    // The member record is empty when the user is not found among the server's members.
    return canManageAnyRoles(adminScope::activeServer(m_deps.workspace), self,
                             adminScope::memberOf(m_deps.workspace, serverId(), self), serverRoles());
}

bool RoleEditor::canEdit(const QString &roleId) const
{
    const QJsonObject role = roleById(roleId);
    if (role.isEmpty())
        return false;
    const QString self = adminScope::selfUserId(m_deps.auth);
    return canAssignRole(adminScope::activeServer(m_deps.workspace), self,
                         adminScope::memberOf(m_deps.workspace, serverId(), self), role, serverRoles());
}

bool RoleEditor::selectedEditable() const { return canEdit(m_selectedId); }

bool RoleEditor::selectedIsDefault() const { return json::boolean(roleById(m_selectedId), u"isSystemDefault"); }

void RoleEditor::refresh()
{
    const QList<QJsonObject> roles = serverRoles();
    // System defaults are appended after the custom order, in the store's order.
    QList<QJsonObject> ordered = roleOrder::customRoles(roles);
    for (const QJsonObject &role : roles)
        if (json::boolean(role, u"isSystemDefault"))
            ordered << role;
    m_roles.setRecords(ordered);
    const QString self = adminScope::selfUserId(m_deps.auth);
    // The number of leading slots the user may not move roles into; moveBy refuses any slot below
    // it, and drop hands it to roleOrder::moved.
    m_locked = roleOrder::lockedCount(adminScope::activeServer(m_deps.workspace), self,
                                      adminScope::memberOf(m_deps.workspace, serverId(), self), roles);
    emit rolesChanged();
    // The selection stays while its role exists, else the first role.
    const bool kept = !roleById(m_selectedId).isEmpty();
    const QString selected = kept ? m_selectedId : (ordered.isEmpty() ? QString() : recordId(ordered.first()));
    // A new selection loads a fresh draft, dropping unsaved edits to the previous role.
    if (selected != m_selectedId) {
        m_selectedId = selected;
        loadDraft();
        emit selectionChanged();
        return;
    }
    // A reload brought a changed record: the working copy is made again.
    if (roleById(m_selectedId) != m_draftSource)
        loadDraft();
    // Emitted on every refresh, even when the selection is unchanged, so anything bound to it
    // reads editability again after member or user changes.
    emit selectionChanged();
}

void RoleEditor::select(const QString &roleId)
{
    // An unknown role id is ignored and the current selection stays.
    if (roleId == m_selectedId || roleById(roleId).isEmpty())
        return;
    m_selectedId = roleId;
    loadDraft();
    emit selectionChanged();
}

void RoleEditor::loadDraft()
{
    // The source record is kept for the comparison in refresh; when the selected role is missing,
    // every draft field reads empty or false.
    m_draftSource = roleById(m_selectedId);
    m_name = json::text(m_draftSource, u"name");
    m_colorHex = json::text(m_draftSource, u"colorHex");
    m_permissions = json::texts(m_draftSource, u"permissions");
    m_displaySeparately = json::boolean(m_draftSource, u"displaySeparately");
    m_mentionable = json::boolean(m_draftSource, u"mentionable");
    emit draftChanged();
}

void RoleEditor::setName(const QString &name)
{
    // A 70-character name is kept as its first 64 characters; no signal when the result equals the
    // current name.
    const QString limited = name.left(nameLimit);
    if (limited == m_name)
        return;
    m_name = limited;
    emit draftChanged();
}

void RoleEditor::setColorHex(const QString &color)
{
    // " #e67e22 " becomes "#E67E22", the form of the presets; the text is not otherwise checked.
    const QString upper = color.trimmed().toUpper();
    if (upper == m_colorHex)
        return;
    m_colorHex = upper;
    emit draftChanged();
}

void RoleEditor::setDisplaySeparately(bool on)
{
    if (on == m_displaySeparately)
        return;
    m_displaySeparately = on;
    emit draftChanged();
}

void RoleEditor::setMentionable(bool on)
{
    if (on == m_mentionable)
        return;
    m_mentionable = on;
    emit draftChanged();
}

void RoleEditor::setPermission(const QString &permission, bool on)
{
    // Names outside the permission catalogue are ignored, and turning on a permission already held
    // does nothing, so this path adds no duplicates.
    if (!findPermission(permission) || m_permissions.contains(permission) == on)
        return;
    if (on)
        m_permissions << permission;
    else
        m_permissions.removeAll(permission);
    emit draftChanged();
}

QVariantList RoleEditor::catalogue() const
{
    QVariantList list;
    for (const PermissionInfo &info : permissionCatalogue())
        list << QVariantMap{{QStringLiteral("name"), info.name},
                            {QStringLiteral("labelKey"), info.labelKey},
                            {QStringLiteral("descriptionKey"), info.descriptionKey}};
    return list;
}

QStringList RoleEditor::colorPresets() const
{
    return {QStringLiteral("#E67E22"), QStringLiteral("#E74C3C"), QStringLiteral("#1ABC9C"), QStringLiteral("#2ECC71"),
            QStringLiteral("#3498DB"), QStringLiteral("#9B59B6"), QStringLiteral("#95A5A6")};
}

void RoleEditor::setBusy(bool busy)
{
    // busyChanged is emitted even when the value does not change.
    m_busy = busy;
    emit busyChanged();
}

void RoleEditor::create()
{
    // Only one create, save or delete runs at a time.
    if (m_busy || !canCreate())
        return;
    createRole(serverId());
}

QCoro::Task<void> RoleEditor::createRole(QString serverId)
{
    // The guard and the ticket are taken before the first await, so the checks after each await
    // compare against the state at the start.
    QPointer<RoleEditor> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    setBusy(true);
    const ApiReply reply = co_await serverApi::createRole(m_deps.rest, serverId);
    if (!self || !ticket.isCurrent())
        co_return;
    // On failure busy is cleared at once; on success it stays set through the reload, so a second
    // create cannot start meanwhile.
    if (!reply.ok() || !reply.body.isObject()) {
        setBusy(false);
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.roleCreateFailed"));
        co_return;
    }
    // The new id is read before the reload and selected after it, when roleById can find it, and
    // only if the same server is still active.
    const QString created = recordId(reply.body.toObject());
    co_await m_deps.reloadServer(serverId);
    if (!self || !ticket.isCurrent())
        co_return;
    setBusy(false);
    if (serverId == this->serverId())
        select(created);
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.roles.createSuccess")));
}

void RoleEditor::save()
{
    // Saving is also refused while a reorder is pending.
    if (m_busy || m_reordering || !selectedEditable())
        return;
    saveRole(serverId(), m_selectedId);
}

QCoro::Task<void> RoleEditor::saveRole(QString serverId, QString roleId)
{
    QPointer<RoleEditor> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    serverApi::RoleUpdate update;
    // The draft is copied into the update before the await, so edits made while the call runs are
    // not sent; an empty colour is left unset.
    update.name = m_name;
    if (!m_colorHex.isEmpty())
        update.colorHex = m_colorHex;
    update.permissions = m_permissions;
    update.displaySeparately = m_displaySeparately;
    update.mentionable = m_mentionable;
    setBusy(true);
    const ApiReply reply = co_await serverApi::updateRole(m_deps.rest, serverId, roleId, update);
    if (!self || !ticket.isCurrent())
        co_return;
    // Unlike create and reorder, busy is cleared before the reload.
    setBusy(false);
    if (!reply.ok() || !reply.body.isObject()) {
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.roleUpdateFailed"));
        co_return;
    }
    const QJsonObject saved = reply.body.toObject();
    // The store is patched with the saved record before the reload runs.
    RecordList roles = m_deps.workspace.roles().value(serverId);
    for (QJsonObject &role : roles)
        if (recordId(role) == recordId(saved))
            role = saved;
    m_deps.workspace.setRoles(serverId, roles);
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.roles.updateSuccess")));
    co_await m_deps.reloadServer(serverId);
}

void RoleEditor::remove()
{
    // System default roles cannot be deleted.
    if (m_busy || selectedIsDefault() || !selectedEditable())
        return;
    deleteRole(serverId(), m_selectedId);
}

QCoro::Task<void> RoleEditor::deleteRole(QString serverId, QString roleId)
{
    QPointer<RoleEditor> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    setBusy(true);
    const ApiOutcome outcome = co_await serverApi::deleteRole(m_deps.rest, serverId, roleId);
    if (!self || !ticket.isCurrent())
        co_return;
    setBusy(false);
    if (!outcome.ok()) {
        adminScope::toastFailure(m_deps.toasts, outcome.error, QStringLiteral("serverSettings.roleDeleteFailed"));
        co_return;
    }
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.roles.deleteSuccess")));
    co_await m_deps.reloadServer(serverId);
}

bool RoleEditor::dragStarts(QPointF start, QPointF now) const { return roleOrder::dragStarts(start, now); }

bool RoleEditor::drop(const QString &roleId, int slot)
{
    // The role may be gone or out of reach by now: the drag is cancelled.
    if (m_reordering || !canEdit(roleId) || json::boolean(roleById(roleId), u"isSystemDefault"))
        return false;
    QStringList ids;
    for (const QJsonObject &role : roleOrder::customRoles(serverRoles()))
        ids << recordId(role);
    // When roleOrder::moved returns the unchanged order, nothing is sent.
    const QStringList moved = roleOrder::moved(ids, int(ids.indexOf(roleId)), slot, m_locked);
    if (moved == ids)
        return false;
    reorder(serverId(), moved);
    return true;
}

bool RoleEditor::moveBy(const QString &roleId, int delta)
{
    QStringList ids;
    for (const QJsonObject &role : roleOrder::customRoles(serverRoles()))
        ids << recordId(role);
    const int from = int(ids.indexOf(roleId));
    if (from < 0 || delta == 0)
        return false;
    // Slot i lies before role i: one down is the slot after the next role.
    const int slot = delta < 0 ? from + delta : from + delta + 1;
    // Slots below the locked count and past the end are refused before drop checks the rest.
    if (slot < m_locked || slot > ids.size())
        return false;
    return drop(roleId, slot);
}

QCoro::Task<void> RoleEditor::reorder(QString serverId, QStringList roleIds)
{
    QPointer<RoleEditor> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // m_reordering is separate from m_busy but reported through busyChanged; it stays set through
    // the reload, so save and drop wait for the new order.
    m_reordering = true;
    emit busyChanged();
    const ApiOutcome outcome = co_await serverApi::reorderRoles(m_deps.rest, serverId, roleIds);
    if (!self || !ticket.isCurrent())
        co_return;
    if (!outcome.ok()) {
        m_reordering = false;
        emit busyChanged();
        adminScope::toastFailure(m_deps.toasts, outcome.error, QStringLiteral("serverSettings.roleReorderFailed"));
        co_return;
    }
    co_await m_deps.reloadServer(serverId);
    if (!self || !ticket.isCurrent())
        co_return;
    m_reordering = false;
    emit busyChanged();
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.roles.reorderSuccess")));
}

} // namespace mirvane
