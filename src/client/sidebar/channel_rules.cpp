/*
 * Edits the permission rules of one channel or category. The rules_edit helpers keep a rule list
 * with a single Everyone rule first, flip permissions between allow, deny and neither, and strip
 * the list for sending. ChannelRules is opened with a server, a kind and a target, then loads the
 * rules. The dialog adds, removes and toggles rules in memory; on save the whole set is sent and
 * the server structure is reloaded. Labels for the dialog come from the workspace store's roles
 * and members of the opened server.
 */
#include "client/sidebar/channel_rules.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/permission_rules.h"
#include "client/state/permission_vocabulary.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QPointer>
#include <QVariantMap>

namespace mirvane {
namespace rules_edit {
namespace {

const QString everyone = QStringLiteral("Everyone");

// Rules of any other type, Everyone included, have no target id.
QString targetIdOf(const QJsonObject &rule)
{
    const QString type = json::text(rule, u"targetType");
    if (type == u"Role")
        return json::text(rule, u"targetRoleId");
    if (type == u"Member")
        return json::text(rule, u"targetUserId");
    return {};
}

// Both id fields are always present, with the unused one null, and the allow and deny lists start
// empty.
QJsonObject emptyRule(const QString &targetType, const QString &targetId)
{
    return QJsonObject{
        {QStringLiteral("targetType"), targetType},
        {QStringLiteral("targetRoleId"), targetType == u"Role" ? QJsonValue(targetId) : QJsonValue()},
        {QStringLiteral("targetUserId"), targetType == u"Member" ? QJsonValue(targetId) : QJsonValue()},
        {QStringLiteral("allowPermissions"), QJsonArray()},
        {QStringLiteral("denyPermissions"), QJsonArray()},
    };
}

} // namespace

// The result always starts with exactly one Everyone rule. It is a blank one when the input has
// none; when the input has several, the last one read is kept and the others are dropped. Other
// rules keep their order.
RecordList everyoneFirst(const RecordList &rules)
{
    RecordList ordered;
    QJsonObject base = emptyRule(everyone, {});
    for (const QJsonObject &rule : rules) {
        if (json::text(rule, u"targetType") == everyone)
            base = rule;
        else
            ordered << rule;
    }
    ordered.prepend(base);
    return ordered;
}

// Each side works as a switch. A permission already on this side is removed, leaving it on neither
// side. Otherwise it is added here and removed from the other side, so it is never on both.
// Example: with allow [A] and deny [], toggling A on the deny side gives allow [] and deny [A].
QJsonObject toggled(QJsonObject rule, const QString &permission, bool allowSide)
{
    QStringList allow = json::texts(rule, u"allowPermissions");
    QStringList deny = json::texts(rule, u"denyPermissions");
    QStringList &mine = allowSide ? allow : deny;
    QStringList &other = allowSide ? deny : allow;
    if (mine.contains(permission)) {
        mine.removeAll(permission);
    } else {
        mine << permission;
        other.removeAll(permission);
    }
    rule.insert(QStringLiteral("allowPermissions"), QJsonArray::fromStringList(allow));
    rule.insert(QStringLiteral("denyPermissions"), QJsonArray::fromStringList(deny));
    return rule;
}

RecordList toSend(const RecordList &rules)
{
    RecordList sent;
    for (const QJsonObject &rule : rules) {
        const QStringList allow = json::texts(rule, u"allowPermissions");
        const QStringList deny = json::texts(rule, u"denyPermissions");
        // Rules with nothing allowed or denied are not sent, the blank Everyone rule included. The
        // sent rules carry only the target and the two lists.
        if (allow.isEmpty() && deny.isEmpty())
            continue;
        QJsonObject out = emptyRule(json::text(rule, u"targetType"), targetIdOf(rule));
        out.insert(QStringLiteral("allowPermissions"), QJsonArray::fromStringList(allow));
        out.insert(QStringLiteral("denyPermissions"), QJsonArray::fromStringList(deny));
        sent << out;
    }
    return sent;
}

std::optional<RecordList> withRule(const RecordList &rules, const QString &targetType, const QString &targetId)
{
    // Only Role and Member rules with an id can be added, and only one per target; a refusal
    // returns nothing rather than the unchanged list.
    if ((targetType != u"Role" && targetType != u"Member") || targetId.isEmpty())
        return std::nullopt;
    for (const QJsonObject &rule : rules)
        if (json::text(rule, u"targetType") == targetType && targetIdOf(rule) == targetId)
            return std::nullopt;
    RecordList added = rules;
    added << emptyRule(targetType, targetId);
    return added;
}

} // namespace rules_edit

ChannelRules::ChannelRules(ChannelRulesDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

void ChannelRules::setRules(RecordList rules)
{
    m_rules = std::move(rules);
    emit rulesChanged();
}

QVariantList ChannelRules::rulesForQml() const
{
    // Names are looked up once per call; an unknown role or member falls back to a generic
    // translated label.
    QHash<QString, QString> roleNames;
    for (const QJsonObject &role : m_deps.workspace.roles().value(m_serverId))
        roleNames.insert(recordId(role), json::text(role, u"name"));
    QHash<QString, QString> memberNames;
    for (const QJsonObject &member : m_deps.workspace.members().value(m_serverId))
        memberNames.insert(json::text(member, u"userId"), memberLabel(member));
    QVariantList list;
    for (const QJsonObject &rule : m_rules) {
        const QString type = json::text(rule, u"targetType");
        const QString id = type == u"Role" ? json::text(rule, u"targetRoleId") : json::text(rule, u"targetUserId");
        QString title;
        if (type == u"Everyone")
            title = QStringLiteral("@everyone");
        else if (type == u"Role")
            title = roleNames.value(id, i18n::translate(QStringLiteral("serverSettings.permissions.roleLabel")));
        else
            title = memberNames.value(id, i18n::translate(QStringLiteral("serverSettings.permissions.memberLabel")));
        // Everyone is never removable, matching removeRule's guard on index 0.
        list << QVariantMap{
            {QStringLiteral("targetType"), type},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitleKey"), type == u"Everyone" ? QStringLiteral("channelSidebar.permissions.baseAccess")
                                            : type == u"Role"   ? QStringLiteral("channelSidebar.permissions.roleRule")
                                                                : QStringLiteral("channelSidebar.permissions.memberRule")},
            {QStringLiteral("allow"), json::texts(rule, u"allowPermissions")},
            {QStringLiteral("deny"), json::texts(rule, u"denyPermissions")},
            {QStringLiteral("removable"), type != u"Everyone"},
        };
    }
    return list;
}

QVariantList ChannelRules::permissions() const
{
    QVariantList list;
    for (const PermissionInfo &info : permissionCatalogue())
        list << QVariantMap{{QStringLiteral("name"), info.name}, {QStringLiteral("labelKey"), info.labelKey}};
    return list;
}

QVariantList ChannelRules::roleOptions() const
{
    QVariantList list;
    // System default roles are not offered as rule targets.
    for (const QJsonObject &role : m_deps.workspace.roles().value(m_serverId))
        if (!json::boolean(role, u"isSystemDefault"))
            list << QVariantMap{{QStringLiteral("id"), recordId(role)}, {QStringLiteral("label"), json::text(role, u"name")}};
    return list;
}

QVariantList ChannelRules::memberOptions() const
{
    QVariantList list;
    for (const QJsonObject &member : m_deps.workspace.members().value(m_serverId))
        list << QVariantMap{{QStringLiteral("id"), json::text(member, u"userId")},
                            {QStringLiteral("label"), memberLabel(member)}};
    return list;
}

void ChannelRules::open(const QString &serverId, const QString &kind, const QString &targetId)
{
    m_serverId = serverId;
    m_kind = kind;
    m_targetId = targetId;
    // The list resets to a blank Everyone rule before loading, so the previous target's rules
    // never show meanwhile.
    setRules(rules_edit::everyoneFirst({}));
    load();
}

QCoro::Task<void> ChannelRules::load()
{
    QPointer<ChannelRules> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    // Each load takes a new opening number, and an answer for an older opening is dropped.
    const quint64 opening = ++m_openCount;
    m_loading = true;
    m_loadError.clear();
    emit loadingChanged();
    // One co_await per statement: g++ 12 mishandles them inside conditional expressions.
    ApiReply reply;
    if (m_kind == u"category")
        reply = co_await serverApi::getCategoryPermissions(m_deps.rest, m_serverId, m_targetId);
    else
        reply = co_await serverApi::getChannelPermissions(m_deps.rest, m_serverId, m_targetId);
    // A dialog opened again meanwhile has its own load.
    if (!self || !session.isCurrent() || opening != m_openCount)
        co_return;
    m_loading = false;
    if (!reply.ok() || !reply.body.isArray()) {
        // A successful reply without an array body is treated as a failure built from status 200.
        const ApiError error = reply.ok() ? ApiError::fromReply(200, {}) : *reply.error;
        // Session-ended and cancelled errors show no toast and leave loadError empty. Either way,
        // the list stays at the blank Everyone rule.
        if (!error.sessionEnded && !error.cancelled) {
            m_loadError = i18n::apiErrorMessage(error, QStringLiteral("serverSettings.permissionsLoadFailed"));
            m_deps.toasts.error(m_loadError);
        }
        emit loadingChanged();
        co_return;
    }
    emit loadingChanged();
    setRules(rules_edit::everyoneFirst(json::objects(reply.body)));
}

void ChannelRules::addRule(const QString &targetType, const QString &targetId)
{
    if (auto added = rules_edit::withRule(m_rules, targetType, targetId))
        setRules(std::move(*added));
}

void ChannelRules::removeRule(int index)
{
    if (index <= 0 || index >= m_rules.size())
        return; // the Everyone rule stays
    RecordList rules = m_rules;
    rules.removeAt(index);
    setRules(std::move(rules));
}

void ChannelRules::toggle(int index, const QString &permission, bool allowSide)
{
    // Index 0, the Everyone rule, may be toggled; names outside the permission catalogue are
    // ignored.
    if (index < 0 || index >= m_rules.size() || !findPermission(permission))
        return;
    RecordList rules = m_rules;
    rules[index] = rules_edit::toggled(rules[index], permission, allowSide);
    setRules(std::move(rules));
}

void ChannelRules::save() { store(); }

QCoro::Task<bool> ChannelRules::store()
{
    // There is no save while loading or saving, or before open has set a server.
    if (m_loading || m_saving || m_serverId.isEmpty())
        co_return false;
    QPointer<ChannelRules> self(this);
    const SessionTicket session = m_deps.rest.sessionTicket();
    // The server id is captured so the reload after the save targets the server that was saved,
    // even if the dialog is opened again meanwhile.
    const QString serverId = m_serverId;
    m_saving = true;
    emit savingChanged();
    // Rules emptied in the dialog are left out of the request.
    const RecordList sent = rules_edit::toSend(m_rules);
    ApiOutcome outcome;
    if (m_kind == u"category")
        outcome = co_await serverApi::replaceCategoryPermissions(m_deps.rest, serverId, m_targetId, sent);
    else
        outcome = co_await serverApi::replaceChannelPermissions(m_deps.rest, serverId, m_targetId, sent);
    if (!self || !session.isCurrent())
        co_return false;
    m_saving = false;
    emit savingChanged();
    if (!outcome.ok()) {
        // Quiet failures still emit saved(false), only without a toast.
        if (!outcome.error->sessionEnded && !outcome.error->cancelled)
            m_deps.toasts.error(i18n::translate(QStringLiteral("serverSettings.permissionsUpdateFailed")));
        emit saved(false);
        co_return false;
    }
    // saved(true) is emitted before the structure reload, and the task returns true only once that
    // reload has finished.
    m_deps.toasts.success(i18n::translate(QStringLiteral("serverSettings.permissions.updateSuccess")));
    emit saved(true);
    co_await m_deps.reloadStructure(serverId);
    co_return true;
}

} // namespace mirvane
