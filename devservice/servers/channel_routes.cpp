/*
 * Serves the REST routes for a server's channels and categories, their layout and their permission
 * overwrites, stored in the channels, categories and overwrites tables. Every route first opens
 * the server for the caller with openServer and answers not found if that fails. Rows are then
 * loaded through rowOfServer, so an id from another server looks missing. No route writes before
 * its checks pass, and each successful change ends with announceServerChange sending
 * ChannelLayoutChanged. Positions are integers within one list: either a category's channels, or
 * the top level, which channels without a category share with the categories.
 */
#include "core/body_reader.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "servers/server_access.h"
#include "servers/server_areas.h"

#include <QDateTime>
#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// Event name sent to the server after every change made here.
const QString kLayoutChanged = QStringLiteral("ChannelLayoutChanged");
// Lengths are measured after trimming.
constexpr int kMaxName = 100;
constexpr int kMaxTopic = 1024;
// How long an item stays the creator's fresh item for layout checks: 600 s, that is ten minutes.
constexpr qint64 kFreshItemSeconds = 600;

// A 400 answer with code request.invalid and the offending field named in the details.
Reply invalid(const QString &field, const QString &message)
{
    return errors::badRequest(QStringLiteral("request.invalid"), message, QJsonObject{{"field", field}});
}

Reply channelNotFound()
{
    return errors::notFound(QStringLiteral("channels.not_found"), QStringLiteral("Channel not found."));
}

Reply categoryNotFound()
{
    return errors::notFound(QStringLiteral("channels.category_not_found"), QStringLiteral("Category not found."));
}

// Returns the row only if its serverId matches; otherwise it returns an empty object, the same as
// for an unknown id.
QJsonObject rowOfServer(Service &service, const QString &table, const QString &id, const QString &serverId)
{
    const QJsonObject row = service.state().table(table).get(id);
    return row.value("serverId").toString() == serverId ? row : QJsonObject();
}

// Returns one past the highest position in the target list, or 0 when the list is empty. For the
// top level (null categoryId) categories count as well, since they share that list: top-level
// channels at 0 and 1 and categories at 2 and 3 give 4.
int nextPosition(Service &service, const QString &serverId, const QJsonValue &categoryId)
{
    int next = 0;
    for (const QJsonObject &channel : rowsOfServer(service, QStringLiteral("channels"), serverId))
        if (channel.value("categoryId") == categoryId)
            next = qMax(next, channel.value("position").toInt() + 1);
    if (categoryId.isNull())
        for (const QJsonObject &category : rowsOfServer(service, QStringLiteral("categories"), serverId))
            next = qMax(next, category.value("position").toInt() + 1);
    return next;
}

// Name and topic as sent: name trimmed and required, topic trimmed with empty meaning none.
// In a partial update a member that is left out keeps its value; a null topic clears it.
std::optional<Reply> readNameAndTopic(BodyReader &body, QJsonObject &channel, bool partial)
{
    const auto name = body.optionalText("name");
    const auto topic = body.optionalText("topic");
    if (body.failed())
        return body.error();
    // On create (partial false) the name is always checked, so a missing name fails as empty; on
    // PATCH it is checked only when sent.
    if (name || !partial) {
        const QString trimmedName = name.value_or(QString()).trimmed();
        if (trimmedName.isEmpty() || trimmedName.size() > kMaxName)
            return invalid("name", QStringLiteral("The channel name needs 1 to 100 characters."));
        channel.insert("name", trimmedName);
    }
    // Testing presence rather than the optional lets a null topic count as sent. Example: PATCH
    // {"topic": "  "} trims to empty and stores null, while PATCH {} leaves the topic as it is.
    if (body.present("topic") || !partial) {
        const QString trimmedTopic = topic.value_or(QString()).trimmed();
        if (trimmedTopic.size() > kMaxTopic)
            return invalid("topic", QStringLiteral("The topic is too long."));
        channel.insert("topic", trimmedTopic.isEmpty() ? QJsonValue() : QJsonValue(trimmedTopic));
    }
    return std::nullopt;
}

// Validates a list of overwrites for the server and turns them into stored rows.
std::optional<Reply> readOverwrites(Service &service, const ServerScope &scope, const QJsonArray &items,
                                    const QString &scopeType, const QString &scopeId, QList<QJsonObject> &rows)
{
    // Target keys such as Everyone, Role:<id> or Member:<id> catch a target listed twice, for
    // example two entries for the same role.
    QSet<QString> seenTargets;
    for (const QJsonValue &item : items) {
        BodyReader entry(item.toObject());
        const QString targetType = entry.text("targetType");
        const QString roleId = entry.text("targetRoleId");
        const QString userId = entry.text("targetUserId");
        const QStringList allow = entry.textList("allowPermissions");
        const QStringList deny = entry.textList("denyPermissions");
        // Stops at the first bad entry. rows may then hold part of the list, but the caller writes
        // nothing when a failure is returned.
        if (entry.failed())
            return entry.error();
        bool allowOk = false;
        bool denyOk = false;
        // Names are turned into canonical form first, and the allow/deny overlap below is checked
        // on that form.
        const QStringList allowed = canonicalPermissions(allow, &allowOk);
        const QStringList denied = canonicalPermissions(deny, &denyOk);
        if (!allowOk || !denyOk)
            return invalid("overrides", QStringLiteral("Unknown permission name."));
        for (const QString &name : allowed)
            if (denied.contains(name))
                return invalid("overrides", QStringLiteral("A permission cannot be allowed and denied at once."));
        QString target;
        if (targetType == QLatin1String("Everyone")) {
            target = targetType;
        } else if (targetType == QLatin1String("Role")) {
            // The role must belong to this server; a member must have a members row under this
            // server's key.
            if (rowOfServer(service, "roles", roleId, scope.id()).isEmpty())
                return invalid("targetRoleId", QStringLiteral("Unknown role."));
            target = QStringLiteral("Role:") + roleId;
        } else if (targetType == QLatin1String("Member")) {
            if (!service.state().table("members").contains(memberKey(scope.id(), userId)))
                return invalid("targetUserId", QStringLiteral("Unknown member."));
            target = QStringLiteral("Member:") + userId;
        } else {
            return invalid("targetType", QStringLiteral("targetType is Everyone, Role or Member."));
        }
        if (seenTargets.contains(target))
            return invalid("overrides", QStringLiteral("Each target may appear once."));
        seenTargets.insert(target);
        // Only the target field that matches targetType is kept; the other one is stored as null.
        rows.append(QJsonObject{
            {"id", newId()}, {"serverId", scope.id()}, {"scopeType", scopeType}, {"scopeId", scopeId},
            {"targetType", targetType},
            {"targetRoleId", targetType == QLatin1String("Role") ? QJsonValue(roleId) : QJsonValue()},
            {"targetUserId", targetType == QLatin1String("Member") ? QJsonValue(userId) : QJsonValue()},
            {"allowPermissions", QJsonArray::fromStringList(allowed)},
            {"denyPermissions", QJsonArray::fromStringList(denied)},
        });
    }
    return std::nullopt;
}

// Registers GET and PUT on pattern for one kind of scope. table names the table holding the scope
// row, and idParam the path parameter with its id, so the same code serves channels and
// categories.
void registerOverwriteRoutes(Service &service, const QString &pattern, const QString &scopeType,
                             const QString &table, const QString &idParam)
{
    // Shared lookup: server first, then the scope row inside it, then the rights, so not-found
    // answers come before forbidden.
    const auto load = [&service, table, idParam](RequestContext &context, std::optional<ServerScope> &scope,
                                                 QString &scopeId) -> std::optional<Reply> {
        scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        scopeId = context.param(idParam);
        if (rowOfServer(service, table, scopeId, scope->id()).isEmpty())
            return table == QLatin1String("channels") ? channelNotFound() : categoryNotFound();
        // The rule editor is open to channel editors and to role managers alike.
        if (!scope->can("EditChannels") && !scope->can("ManageRoles"))
            return errors::forbidden();
        return std::nullopt;
    };
    // Reading the rules needs the same rights as editing them.
    service.api("GET", pattern, [&service, load, scopeType](RequestContext &context) {
        std::optional<ServerScope> scope;
        QString scopeId;
        if (auto failure = load(context, scope, scopeId))
            return *failure;
        QJsonArray out;
        for (const QJsonObject &row : overwritesOf(service, scopeType, scopeId))
            out.append(overwriteRecord(row));
        return Reply::json(out);
    });
    // Replaces the whole set. Every entry is validated first; then the scope's old overwrites are
    // removed and the new rows stored. A rejected body therefore leaves the old rules in place,
    // and an empty list clears them.
    service.api("PUT", pattern, [&service, load, scopeType](RequestContext &context) {
        std::optional<ServerScope> scope;
        QString scopeId;
        if (auto failure = load(context, scope, scopeId))
            return *failure;
        BodyReader body(context.body);
        const QJsonArray items = body.objectList("overrides");
        if (body.failed())
            return body.error();
        QList<QJsonObject> rows;
        if (auto failure = readOverwrites(service, *scope, items, scopeType, scopeId, rows))
            return *failure;
        removeOverwrites(service, scopeType, scopeId);
        for (const QJsonObject &row : rows)
            service.state().table("overwrites").put(row);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::empty();
    });
}

// An item the user created a moment ago: the layout that places it is theirs to send.
bool isFreshItemOf(const QJsonObject &row, const QString &userId)
{
    // A missing or unparseable createdAt gives an invalid time, so such a row never counts as
    // fresh.
    const QDateTime created = QDateTime::fromString(row.value("createdAt").toString(), Qt::ISODateWithMs);
    // Measured against the current UTC time: an item created 599 s ago counts, one created 600 s
    // ago does not.
    return row.value("createdBy").toString() == userId && created.isValid()
        && created.secsTo(QDateTime::currentDateTimeUtc()) < kFreshItemSeconds;
}

// Without ManageChannelOrder a layout may only place the caller's fresh items: every other item
// keeps its list (a category or the top level) and its order relative to the others there.
bool keepsEstablishedOrder(const ServerScope &scope, const QList<QJsonObject> &before, const QList<QJsonObject> &after)
{
    // Key of the list a row sits in. Channels (rows with a type) are keyed by categoryId and
    // categories by the empty string; a top-level channel's null categoryId also becomes the empty
    // string, which puts it in the same list as the categories.
    const auto listOf = [](const QJsonObject &row) {
        return row.contains("type") ? row.value("categoryId").toString() : QString();
    };
    // after holds only the rows the layout names; every other row keeps its current values through
    // the lookup default.
    QHash<QString, QJsonObject> next;
    for (const QJsonObject &row : after)
        next.insert(row.value("id").toString(), row);
    QList<QJsonObject> established;
    for (const QJsonObject &row : before) {
        // The caller's fresh items are skipped entirely, so they may move to any list and any
        // place.
        if (isFreshItemOf(row, scope.userId()))
            continue;
        const QJsonObject moved = next.value(row.value("id").toString(), row);
        if (listOf(moved) != listOf(row))
            return false;
        established << row;
    }
    // Every pair in one list that was strictly ordered must not swap, though ties may form.
    // Example: x at 0 and y at 1 in a category, and the layout gives y 0 and x 1; then newA 1 >
    // newB 0 and the layout is refused.
    for (const QJsonObject &a : established)
        for (const QJsonObject &b : established) {
            if (listOf(a) != listOf(b) || a.value("position").toDouble() >= b.value("position").toDouble())
                continue;
            const double newA = next.value(a.value("id").toString(), a).value("position").toDouble();
            const double newB = next.value(b.value("id").toString(), b).value("position").toDouble();
            if (newA > newB)
                return false;
        }
    return true;
}

// Validates every entry, then checks the rights, then writes; nothing is stored unless the whole
// layout passes.
Reply applyLayout(Service &service, const ServerScope &scope, const QJsonObject &body)
{
    BodyReader reader(body);
    const QJsonArray categories = reader.objectList("categories");
    const QJsonArray channels = reader.objectList("channels");
    if (reader.failed())
        return reader.error();
    QList<QJsonObject> changedCategories;
    QList<QJsonObject> changedChannels;
    for (const QJsonValue &item : categories) {
        QJsonObject category = rowOfServer(service, "categories", item["id"].toString(), scope.id());
        // The position must be a JSON number, and it is stored as an int.
        if (category.isEmpty() || !item["position"].isDouble())
            return invalid("categories", QStringLiteral("Unknown category or position missing."));
        category.insert("position", item["position"].toInt());
        changedCategories << category;
    }
    for (const QJsonValue &item : channels) {
        QJsonObject channel = rowOfServer(service, "channels", item["id"].toString(), scope.id());
        const QJsonValue categoryId = item["categoryId"];
        // A missing or null categoryId moves the channel to the top level; any other value must
        // name a category of this server.
        const bool categoryOk = categoryId.isNull() || categoryId.isUndefined()
            || !rowOfServer(service, "categories", categoryId.toString(), scope.id()).isEmpty();
        if (channel.isEmpty() || !item["position"].isDouble() || !categoryOk)
            return invalid("channels", QStringLiteral("Unknown channel or category, or position missing."));
        // Only a string is stored, so a missing categoryId becomes an explicit null.
        channel.insert("categoryId", categoryId.isString() ? categoryId : QJsonValue());
        channel.insert("position", item["position"].toInt());
        changedChannels << channel;
    }
    // Because this check follows validation, a malformed body gets a 400 even from a caller
    // without the rights. Without ManageChannelOrder the caller needs CreateChannels, and may only
    // place their own fresh items.
    if (!scope.can("ManageChannelOrder")) {
        const QList<QJsonObject> before = rowsOfServer(service, "categories", scope.id())
                                          + rowsOfServer(service, "channels", scope.id());
        if (!scope.can("CreateChannels") || !keepsEstablishedOrder(scope, before, changedCategories + changedChannels))
            return errors::forbidden();
    }
    for (const QJsonObject &category : changedCategories)
        service.state().table("categories").put(category);
    for (const QJsonObject &channel : changedChannels)
        service.state().table("channels").put(channel);
    announceServerChange(service, scope.id(), kLayoutChanged);
    return Reply::empty();
}

// Removes the channel's messages and read states, then its channel overwrites, and finally the
// channel row itself.
void deleteChannel(Service &service, const QJsonObject &channel)
{
    const QString channelId = channel.value("id").toString();
    const auto inChannel = [&](const QJsonObject &row) { return row.value("channelId").toString() == channelId; };
    service.state().table("messages").removeWhere(inChannel);
    service.state().table("readStates").removeWhere(inChannel);
    removeOverwrites(service, QStringLiteral("channel"), channelId);
    service.state().table("channels").remove(channelId);
}

} // namespace

void registerChannelRoutes(Service &service)
{
    service.api("GET", "/servers/{serverId}/channels", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        // Lists only channels the caller can view, each shaped by channelRecord for that caller.
        for (const QJsonObject &channel : rowsOfServer(service, "channels", scope->id()))
            if (canViewChannel(service, *scope, channel))
                out.append(channelRecord(service, *scope, channel));
        return Reply::json(out);
    });

    service.api("POST", "/servers/{serverId}/channels", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        if (!scope->can("CreateChannels"))
            return errors::forbidden();
        BodyReader body(context.body);
        QJsonObject channel{{"id", newId()}, {"serverId", scope->id()}};
        if (auto failure = readNameAndTopic(body, channel, false))
            return *failure;
        // type defaults to text; categoryId is optional, but when given it must name a category of
        // this server.
        const QString type = body.text("type", QStringLiteral("text"));
        const auto categoryId = body.optionalText("categoryId");
        if (body.failed())
            return body.error();
        if (type != QLatin1String("text") && type != QLatin1String("voice"))
            return invalid("type", QStringLiteral("The type is text or voice."));
        if (categoryId && rowOfServer(service, "categories", *categoryId, scope->id()).isEmpty())
            return invalid("categoryId", QStringLiteral("Unknown category."));
        const QJsonValue category = categoryId ? QJsonValue(*categoryId) : QJsonValue();
        channel.insert("type", type);
        channel.insert("categoryId", category);
        // The new channel goes to the end of its list.
        channel.insert("position", nextPosition(service, scope->id(), category));
        // createdBy and createdAt make it the caller's fresh item for the next ten minutes of
        // layout checks.
        channel.insert("createdBy", context.userId);
        channel.insert("createdAt", nowIso());
        service.state().table("channels").put(channel);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::json(channelRecord(service, *scope, channel), 201);
    });

    service.api("PATCH", "/servers/{serverId}/channels/{channelId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonObject channel = rowOfServer(service, "channels", context.param("channelId"), scope->id());
        // A channel the caller cannot view gets the same 404 as a missing one, and the rights
        // check comes only after that.
        if (channel.isEmpty() || !canViewChannel(service, *scope, channel))
            return channelNotFound();
        if (!scope->can("EditChannels"))
            return errors::forbidden();
        BodyReader body(context.body);
        // A partial read, so only a name or topic that was sent changes.
        if (auto failure = readNameAndTopic(body, channel, true))
            return *failure;
        service.state().table("channels").put(channel);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::json(channelRecord(service, *scope, channel));
    });

    service.api("DELETE", "/servers/{serverId}/channels/{channelId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QJsonObject channel = rowOfServer(service, "channels", context.param("channelId"), scope->id());
        if (channel.isEmpty() || !canViewChannel(service, *scope, channel))
            return channelNotFound();
        // Deleting needs DeleteChannels and also removes the channel's messages, read states and
        // overwrites.
        if (!scope->can("DeleteChannels"))
            return errors::forbidden();
        deleteChannel(service, channel);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::empty();
    });

    service.api("GET", "/servers/{serverId}/channels/categories", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonArray out;
        // Categories are listed without a visibility filter.
        for (const QJsonObject &category : rowsOfServer(service, "categories", scope->id()))
            out.append(categoryRecord(category));
        return Reply::json(out);
    });

    // Shared by create and rename: the name is required, trimmed, and 1 to 100 characters long.
    const auto categoryName = [](BodyReader &body, QString &name) -> std::optional<Reply> {
        name = body.text("name").trimmed();
        if (body.failed())
            return body.error();
        if (name.isEmpty() || name.size() > kMaxName)
            return invalid("name", QStringLiteral("The category name needs 1 to 100 characters."));
        return std::nullopt;
    };

    service.api("POST", "/servers/{serverId}/channels/categories", [&service, categoryName](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        if (!scope->can("CreateChannels"))
            return errors::forbidden();
        BodyReader body(context.body);
        QString name;
        if (auto failure = categoryName(body, name))
            return *failure;
        // A new category goes to the end of the top level, after the top-level channels and
        // categories there.
        const QJsonObject category{{"id", newId()}, {"serverId", scope->id()}, {"name", name},
                                   {"position", nextPosition(service, scope->id(), QJsonValue())},
                                   {"createdBy", context.userId}, {"createdAt", nowIso()}};
        service.state().table("categories").put(category);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::json(categoryRecord(category), 201);
    });

    service.api("PATCH", "/servers/{serverId}/channels/categories/{categoryId}", [&service, categoryName](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        QJsonObject category = rowOfServer(service, "categories", context.param("categoryId"), scope->id());
        if (category.isEmpty())
            return categoryNotFound();
        if (!scope->can("EditChannels"))
            return errors::forbidden();
        BodyReader body(context.body);
        QString name;
        if (auto failure = categoryName(body, name))
            return *failure;
        // Only the name changes; the position is kept.
        category.insert("name", name);
        service.state().table("categories").put(category);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::json(categoryRecord(category));
    });

    service.api("DELETE", "/servers/{serverId}/channels/categories/{categoryId}", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        const QString categoryId = context.param("categoryId");
        if (rowOfServer(service, "categories", categoryId, scope->id()).isEmpty())
            return categoryNotFound();
        if (!scope->can("DeleteChannels"))
            return errors::forbidden();
        // Its channels move to the top level rather than disappearing with it.
        int position = nextPosition(service, scope->id(), QJsonValue());
        // position was computed before the move, while the category itself still counts, so the
        // freed channels come after everything at the top level. Example: top-level items at 0 to
        // 3 give the category's channels 4, 5 and so on, in the order rowsOfServer returns them.
        for (QJsonObject channel : rowsOfServer(service, "channels", scope->id())) {
            if (channel.value("categoryId").toString() != categoryId)
                continue;
            channel.insert("categoryId", QJsonValue());
            channel.insert("position", position++);
            service.state().table("channels").put(channel);
        }
        // The category's own overwrites go with it; the overwrites of its channels stay.
        removeOverwrites(service, QStringLiteral("category"), categoryId);
        service.state().table("categories").remove(categoryId);
        announceServerChange(service, scope->id(), kLayoutChanged);
        return Reply::empty();
    });

    service.api("PUT", "/servers/{serverId}/channels/layout", [&service](RequestContext &context) {
        const auto scope = openServer(service, context.param("serverId"), context.userId);
        if (!scope)
            return serverNotFound();
        // The body check, the rights check and the writes all happen in applyLayout.
        return applyLayout(service, *scope, context.body);
    });

    // Channel rules live under the channels path and category rules under
    // /servers/{serverId}/categories; both share the same GET and PUT logic.
    registerOverwriteRoutes(service, "/servers/{serverId}/channels/{channelId}/permissions", "channel", "channels", "channelId");
    registerOverwriteRoutes(service, "/servers/{serverId}/categories/{categoryId}/permissions", "category", "categories", "categoryId");
}

} // namespace mirvane::devservice
