/*
 * Backs the permissions tab: it keeps one selected category or channel of the active server, loads
 * that resource's rules as working rows, edits those rows through the ruleRows helpers and writes
 * the whole list back. Workspace structure signals run followStructure, which keeps or replaces
 * the selection and reloads when it changes. Rules load only after open() for the current server,
 * and a round counter plus a session ticket drop stale answers. Saving sends every row and then
 * reloads the server.
 */
#include "client/admin/rule_editor.h"

#include "client/admin/admin_scope.h"
#include "client/admin/role_order.h"
#include "client/admin/rule_rows.h"
#include "client/api/json_read.h"
#include "client/api/rest_transport.h"
#include "client/api/server_api.h"
#include "client/i18n/collation.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/permission_rules.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/store_types.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QPointer>
#include <algorithm>

namespace mirvane {

namespace {

// Any scope other than "channels" is treated as categories, here and in setScope.
bool isChannels(const QString &scope) { return scope == u"channels"; }

// The {id, label} map that the views use for their pickers.
QVariantMap option(const QString &id, const QString &label)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

} // namespace

RuleEditor::RuleEditor(SettingsEditorDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Any structural change may remove the selected resource or alter the option lists, so each
    // one re-runs followStructure.
    for (auto signal : {&WorkspaceStore::categoriesChanged, &WorkspaceStore::channelsChanged,
                        &WorkspaceStore::rolesChanged, &WorkspaceStore::membersChanged,
                        &WorkspaceStore::serversChanged})
        connect(&m_deps.workspace, signal, this, &RuleEditor::followStructure);
    // Another server: nothing loads until its tab opens.
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, this, [this] {
        // Clearing m_opened before followStructure makes its load() return early, so the new
        // server's rules wait for open().
        m_opened = false;
        followStructure();
    });
    // Picks an initial resource; the load that may follow stops at once because the tab has not
    // opened yet.
    followStructure();
}

QString RuleEditor::serverId() const { return m_deps.workspace.activeServerId(); }

bool RuleEditor::canEdit() const
{
    // Either permission is enough; without both, followStructure clears the selection and load()
    // empties the rules.
    return adminScope::may(m_deps.workspace, m_deps.auth, QStringLiteral("EditChannels")) ||
           adminScope::may(m_deps.workspace, m_deps.auth, QStringLiteral("ManageRoles"));
}

QList<QJsonObject> RuleEditor::resourceRecords() const
{
    // Both lists come from the workspace cache for the active server; a server with no entry gives
    // an empty list.
    if (isChannels(m_scope))
        return ruleRows::sortedChannels(m_deps.workspace.channels().value(serverId()));
    return ruleRows::sortedCategories(m_deps.workspace.categories().value(serverId()));
}

QVariantList RuleEditor::resources() const
{
    QVariantList list;
    for (const QJsonObject &record : resourceRecords()) {
        QString label = json::text(record, u"name");
        // Channel labels get a microphone mark for voice channels and "# " for every other type.
        if (isChannels(m_scope))
            label.prepend(json::text(record, u"type") == u"voice" ? QStringLiteral("🎙 ") : QStringLiteral("# "));
        list << option(recordId(record), label);
    }
    return list;
}

QString RuleEditor::resourceLabel() const
{
    for (const QJsonObject &record : resourceRecords())
        if (recordId(record) == m_resourceId) {
            // The resource's name fills the "value" placeholder of the scope's key; an id not
            // found among the records falls through to the none label.
            const QVariantMap params{{QStringLiteral("value"), json::text(record, u"name")}};
            return i18n::translate(isChannels(m_scope) ? QStringLiteral("serverSettings.permissions.resourceChannel")
                                                       : QStringLiteral("serverSettings.permissions.resourceCategory"),
                                   params);
        }
    return i18n::translate(QStringLiteral("serverSettings.permissions.resourceNone"));
}

// The selection stays while its resource exists, else the first resource; a new selection
// loads its rules.
void RuleEditor::followStructure()
{
    QString selected;
    if (canEdit()) {
        const QList<QJsonObject> records = resourceRecords();
        const bool kept = std::any_of(records.cbegin(), records.cend(),
                                      [&](const QJsonObject &record) { return recordId(record) == m_resourceId; });
        // An id still among the records stays selected; otherwise the first record is taken, or
        // nothing when the list is empty or the user may not edit.
        selected = kept ? m_resourceId : (records.isEmpty() ? QString() : recordId(records.first()));
    }
    const bool changed = selected != m_resourceId;
    m_resourceId = selected;
    // Emitted even when the id stays, because names and option lists may have changed.
    emit resourcesChanged();
    // A load runs only for a new selection, so unrelated workspace updates do not discard edited
    // rows.
    if (changed)
        load();
}

void RuleEditor::setScope(const QString &scope)
{
    // Unknown scope strings fall back to "categories".
    const QString next = isChannels(scope) ? QStringLiteral("channels") : QStringLiteral("categories");
    if (next == m_scope)
        return;
    m_scope = next;
    // With the id cleared, followStructure treats the first resource as a new selection and loads
    // it. If the new scope has no resources, nothing changes there, so load() is called here to
    // empty the old rows.
    m_resourceId.clear();
    followStructure();
    if (m_resourceId.isEmpty())
        load();
}

void RuleEditor::setResourceId(const QString &resourceId)
{
    if (resourceId == m_resourceId)
        return;
    const QList<QJsonObject> records = resourceRecords();
    // Ids that are not among the scope's resources are ignored, so only a listed resource can be
    // selected.
    if (!std::any_of(records.cbegin(), records.cend(),
                     [&](const QJsonObject &record) { return recordId(record) == resourceId; }))
        return;
    m_resourceId = resourceId;
    emit resourcesChanged();
    load();
}

void RuleEditor::open()
{
    // The flag stays set until the active server changes.
    m_opened = true;
    load();
}

void RuleEditor::setRules(QList<QJsonObject> rules)
{
    m_rules = std::move(rules);
    emit rulesChanged();
}

QCoro::Task<void> RuleEditor::load()
{
    // Each call takes a new round number before any await; an answer for an earlier call then no
    // longer matches m_loadRound and is dropped.
    const quint64 round = ++m_loadRound;
    // The old rows are cleared at once, so they are never shown against another resource.
    setRules({});
    // With no open tab, no rights or no resource, nothing is fetched. m_loading is still reset,
    // because an earlier load cut off by this call will not reset it.
    if (!m_opened || !canEdit() || m_resourceId.isEmpty()) {
        m_loading = false;
        emit stateChanged();
        co_return;
    }
    // The guard and the copies are taken before the await, because the editor may be destroyed or
    // its selection may change while the request runs.
    QPointer<RuleEditor> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const QString server = serverId();
    const QString resource = m_resourceId;
    const bool channels = isChannels(m_scope);
    m_loading = true;
    emit stateChanged();
    ApiReply reply;
    if (channels)
        reply = co_await serverApi::getChannelPermissions(m_deps.rest, server, resource);
    else
        reply = co_await serverApi::getCategoryPermissions(m_deps.rest, server, resource);
    // Another resource was chosen meanwhile: this answer is not for it.
    if (!self || !ticket.isCurrent() || round != m_loadRound)
        co_return;
    m_loading = false;
    emit stateChanged();
    // On failure the rows stay empty and a toast is shown.
    if (!reply.ok()) {
        adminScope::toastFailure(m_deps.toasts, reply.error, QStringLiteral("serverSettings.permissionsLoadFailed"));
        co_return;
    }
    QList<QJsonObject> rows;
    // Each fetched rule is reduced to the five sent members, so the working rows match what save
    // sends.
    for (const QJsonObject &rule : json::objects(reply.body))
        rows << ruleRows::toSend(rule);
    setRules(rows);
}

QVariantList RuleEditor::rulesForQml() const
{
    QVariantList list;
    for (const QJsonObject &rule : m_rules)
        list << rule.toVariantMap();
    return list;
}

QVariantList RuleEditor::roleOptions() const
{
    QVariantList list;
    // The system default role is left out, and the options follow hierarchy order.
    for (const QJsonObject &role : roleOrder::customRoles(m_deps.workspace.roles().value(serverId())))
        list << option(recordId(role), json::text(role, u"name"));
    return list;
}

QVariantList RuleEditor::memberOptions() const
{
    QList<QJsonObject> members = m_deps.workspace.members().value(serverId());
    // Names are ordered with the i18n text comparison; stable_sort keeps equal display names in
    // workspace order.
    std::stable_sort(members.begin(), members.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return i18n::compareText(json::text(a, u"displayName"), json::text(b, u"displayName")) < 0;
    });
    QVariantList list;
    for (const QJsonObject &member : members)
        list << option(json::text(member, u"userId"), json::text(member, u"displayName"));
    return list;
}

QVariantList RuleEditor::groups() const
{
    QVariantList list;
    // Names without a catalogue entry are skipped, so a group may show fewer permissions than it
    // names.
    for (const PermissionGroup &group : permissionGroups()) {
        QVariantList permissions;
        for (const QString &name : group.names)
            if (const PermissionInfo *info = findPermission(name))
                permissions << QVariantMap{{QStringLiteral("name"), info->name},
                                           {QStringLiteral("labelKey"), info->labelKey},
                                           {QStringLiteral("descriptionKey"), info->descriptionKey}};
        list << QVariantMap{{QStringLiteral("titleKey"), group.titleKey}, {QStringLiteral("permissions"), permissions}};
    }
    return list;
}

void RuleEditor::addRule()
{
    const QVariantList roles = roleOptions();
    // A new row targets the first custom role, or has a null role id when the server has none.
    const QString firstRole = roles.isEmpty() ? QString() : roles.first().toMap().value(QStringLiteral("id")).toString();
    QList<QJsonObject> rows = m_rules;
    rows << ruleRows::newRule(firstRole);
    setRules(rows);
}

void RuleEditor::removeRule(int index)
{
    if (index < 0 || index >= m_rules.size())
        return;
    QList<QJsonObject> rows = m_rules;
    rows.removeAt(index);
    setRules(rows);
}

void RuleEditor::setTargetType(int index, const QString &targetType)
{
    // Target types outside these three are ignored.
    static const QStringList types{QStringLiteral("Everyone"), QStringLiteral("Role"), QStringLiteral("Member")};
    if (index < 0 || index >= m_rules.size() || !types.contains(targetType))
        return;
    const QVariantList roles = roleOptions();
    const QVariantList members = memberOptions();
    const QString firstRole = roles.isEmpty() ? QString() : roles.first().toMap().value(QStringLiteral("id")).toString();
    const QString firstMember =
        members.isEmpty() ? QString() : members.first().toMap().value(QStringLiteral("id")).toString();
    QList<QJsonObject> rows = m_rules;
    rows[index] = ruleRows::retargeted(rows[index], targetType, firstRole, firstMember);
    setRules(rows);
}

void RuleEditor::setTarget(int index, const QString &targetId)
{
    if (index < 0 || index >= m_rules.size() || targetId.isEmpty())
        return;
    QList<QJsonObject> rows = m_rules;
    const QString type = json::text(rows[index], u"targetType");
    // Only Role and Member rows carry an id; for Everyone the call changes nothing and emits no
    // signal.
    if (type == u"Role")
        rows[index][QStringLiteral("targetRoleId")] = targetId;
    else if (type == u"Member")
        rows[index][QStringLiteral("targetUserId")] = targetId;
    else
        return;
    setRules(rows);
}

void RuleEditor::clickPermission(int index, const QString &permission)
{
    // Permissions unknown to the catalogue are ignored.
    if (index < 0 || index >= m_rules.size() || !findPermission(permission))
        return;
    QList<QJsonObject> rows = m_rules;
    rows[index] = ruleRows::clicked(rows[index], permission);
    setRules(rows);
}

QString RuleEditor::permissionState(int index, const QString &permission) const
{
    // An out-of-range row reads as neutral.
    return index >= 0 && index < m_rules.size() ? ruleRows::state(m_rules[index], permission) : QString();
}

void RuleEditor::save()
{
    // During a load the rows are empty, so saving then would replace the resource's rules with
    // none; a save in flight also blocks another.
    if (!canEdit() || m_loading || m_saving || m_resourceId.isEmpty())
        return;
    // Server, scope, resource and rows are passed by value, so the coroutine keeps them even if
    // the selection changes while it waits.
    store(serverId(), m_scope, m_resourceId, m_rules);
}

QCoro::Task<void> RuleEditor::store(QString serverId, QString scope, QString resourceId, QList<QJsonObject> rows)
{
    QPointer<RuleEditor> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    QList<QJsonObject> overrides;
    for (const QJsonObject &rule : rows)
        overrides << ruleRows::toSend(rule);
    m_saving = true;
    emit stateChanged();
    ApiOutcome outcome;
    if (isChannels(scope))
        outcome = co_await serverApi::replaceChannelPermissions(m_deps.rest, serverId, resourceId, overrides);
    else
        outcome = co_await serverApi::replaceCategoryPermissions(m_deps.rest, serverId, resourceId, overrides);
    // When the editor is gone or the session has ended, m_saving is left as it is and nothing is
    // reported.
    if (!self || !ticket.isCurrent())
        co_return;
    m_saving = false;
    emit stateChanged();
    if (!outcome.ok()) {
        adminScope::toastFailure(m_deps.toasts, outcome.error, QStringLiteral("serverSettings.permissionsUpdateFailed"));
        co_return;
    }
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.permissions.updateSuccess")));
    // The rules themselves are not fetched again here; the server reload updates the workspace,
    // whose signals run followStructure.
    co_await m_deps.reloadServer(serverId);
}

} // namespace mirvane
