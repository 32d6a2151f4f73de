/*
 * Routes hub events to their handlers and holds the reload steps those handlers share. One static
 * table pairs each event name with a member-function handler and a flag; eventNames, attach and
 * handle all walk that same table, so one new entry is enough to list, register and dispatch an
 * event. attach installs one callback per name on a connection, and each callback holds a QPointer
 * so that events arriving after this object is destroyed are dropped. The reload coroutine takes a
 * session ticket and a QPointer before it awaits, and it applies a reply only while both are still
 * valid.
 */
#include "client/app/hub_events.h"

#include "client/api/api_call.h"
#include "client/api/http_exchange.h"
#include "client/api/json_read.h"
#include "client/api/rest_client.h"
#include "client/app/voice_actions.h"
#include "client/realtime/hub_connection.h"
#include "client/realtime/hub_service.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_refresh.h"
#include "client/state/social_navigation_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_loading.h"
#include "client/state/workspace_store.h"

#include <QJsonDocument>
#include <QPointer>

namespace mirvane {

namespace hubevent {

QString id(const QJsonObject &payload, QStringView key)
{
    // Folds the empty optional from json::nonBlankText into an empty QString, so callers can test
    // any id with isEmpty() alone.
    return json::nonBlankText(payload, key).value_or(QString());
}

} // namespace hubevent

namespace {

// Requests of the reload steps go out through authorizedFetch, which needs the address;
// ids from the hub are percent-encoded into their path segment.
QUrl hubRequestUrl(const RestClient &rest, QStringView pattern, const QString &id)
{
    ApiRequest request;
    // The id fills the single placeholder of the pattern; for example
    // "/conversations/{conversationId}" with id "abc" becomes the path of that one conversation,
    // and urlFor turns the request into the full address.
    request.path = apicall::path(pattern, {id});
    return rest.urlFor(request);
}

bool isAddressable(const QString &id)
{
    // Empty, "." and ".." are refused because, once placed in a path segment, they would address
    // the collection or its parent instead of one record.
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
}

} // namespace

ViewedPlace viewedPlaceFromStores(const WorkspaceStore &workspace, const SocialNavigationStore &navigation,
                                  const ConversationStore &conversations)
{
    // The lambdas capture pointers to the stores, so the stores must outlive every copy of the
    // returned ViewedPlace. Each call reads the current state rather than a snapshot.
    const auto *w = &workspace;
    const auto *n = &navigation;
    const auto *c = &conversations;
    ViewedPlace place;
    place.channelId = [w, n] {
        // A channel counts as viewed only while navigation shows the "server" workspace, so a
        // channel left active behind the social home yields an empty id.
        return n->activeWorkspace() == QLatin1String("server") ? w->activeChannelId() : QString();
    };
    place.conversationId = [c, n] {
        return n->activeWorkspace() == QLatin1String("friends") ? c->activeConversationId() : QString();
    };
    return place;
}

HubEvents::HubEvents(HubEventDependencies dependencies, QObject *parent)
    : QObject(parent), m(std::move(dependencies))
{
}

const QList<HubEvents::Entry> &HubEvents::entries()
{
    // Built on first use and shared by every lookup. Four names map to onServerChanged. The true
    // flag lets an event through handle even when its argument is missing or is not an object.
    static const QList<Entry> table{
        {"NewMessage", &HubEvents::onNewMessage, false},
        {"MessageUpdated", &HubEvents::onMessageUpdated, false},
        {"MessageReactionUpdated", &HubEvents::onMessageReactionUpdated, false},
        {"MessageDeleted", &HubEvents::onMessageDeleted, false},
        {"TypingStarted", &HubEvents::onTypingStarted, false},
        {"PresenceChanged", &HubEvents::onPresenceChanged, false},
        {"FriendPresenceChanged", &HubEvents::onFriendPresenceChanged, false},
        {"UserProfileUpdated", &HubEvents::onUserProfileUpdated, false},
        {"FriendshipUpdated", &HubEvents::onFriendshipUpdated, true},
        {"FriendshipRemoved", &HubEvents::onFriendshipRemoved, false},
        {"UserBlockUpdated", &HubEvents::onUserBlockUpdated, true},
        {"ChannelLayoutChanged", &HubEvents::onServerChanged, false},
        {"ServerRolesChanged", &HubEvents::onServerChanged, false},
        {"ServerMembersChanged", &HubEvents::onServerChanged, false},
        {"ServerUpdated", &HubEvents::onServerChanged, false},
        {"ServerRemoved", &HubEvents::onServerRemoved, false},
        {"ServerBanStateChanged", &HubEvents::onServerBanStateChanged, false},
        {"ServerMuteStateChanged", &HubEvents::onServerMuteStateChanged, false},
        {"ServerTextMuteStateChanged", &HubEvents::onServerTextMuteStateChanged, false},
        {"ServerTimeoutStateChanged", &HubEvents::onServerTimeoutStateChanged, false},
        {"VoiceChannelMoveRequested", &HubEvents::onVoiceChannelMoveRequested, false},
        {"PlatformAccessRevoked", &HubEvents::onPlatformAccessRevoked, true},
        {"NotificationCreated", &HubEvents::onNotificationCreated, false},
        {"NotificationCountsUpdated", &HubEvents::onNotificationCountsUpdated, false},
        {"ConversationUpdated", &HubEvents::onConversationUpdated, false},
        {"ConversationMessageCreated", &HubEvents::onConversationMessageCreated, false},
        {"ConversationMessageUpdated", &HubEvents::onConversationMessageUpdated, false},
        {"ConversationMessageReactionUpdated", &HubEvents::onConversationMessageReactionUpdated, false},
        {"ConversationMessageDeleted", &HubEvents::onConversationMessageDeleted, false},
        {"ConversationTypingStarted", &HubEvents::onConversationTypingStarted, false},
        {"VoiceStateChanged", &HubEvents::onVoiceStateChanged, false},
        {"ConversationVoiceStateChanged", &HubEvents::onConversationVoiceStateChanged, false},
        {"ConversationVoicePingReceived", &HubEvents::onConversationVoicePingReceived, false},
    };
    return table;
}

QStringList HubEvents::eventNames()
{
    // Names come out in table order.
    QStringList names;
    for (const Entry &entry : entries())
        names.append(QString::fromLatin1(entry.name));
    return names;
}

void HubEvents::attach(HubConnection &connection)
{
    // One guard is shared by every callback; once this object is gone, each callback does nothing.
    QPointer<HubEvents> self(this);
    for (const Entry &entry : entries()) {
        const QString name = QString::fromLatin1(entry.name);
        // The name is captured by value, so each callback passes its own event name back into
        // handle, which finds the handler again in the table.
        connection.on(name, [self, name](const QJsonArray &arguments) {
            if (self)
                self->handle(name, arguments);
        });
    }
}

void HubEvents::handle(const QString &eventName, const QJsonArray &arguments)
{
    // A linear scan in which the first matching name wins and returns; an unknown name falls out
    // of the loop with no effect.
    for (const Entry &entry : entries()) {
        if (eventName != QLatin1String(entry.name))
            continue;
        // Each event carries one argument; a handler that reads it needs an object.
        const QJsonValue argument = arguments.isEmpty() ? QJsonValue() : arguments.first();
        // Entries that read their payload drop the event when the argument is not an object.
        if (!entry.payloadIgnored && !argument.isObject())
            return;
        (this->*entry.handler)(argument.toObject());
        return;
    }
}

QString HubEvents::me() const
{
    // Reads the user record through the session tokens. An absent record, or one without a
    // non-blank id, gives an empty string, which callers treat as no user.
    const std::optional<QJsonObject> user = m.session.readUser();
    return user ? hubevent::id(*user, u"id") : QString();
}

QString HubEvents::signedInUserId() const
{
    // Applies the same rule as me, but to the auth store's user.
    const std::optional<QJsonObject> &user = m.auth.user();
    return user ? hubevent::id(*user, u"id") : QString();
}

void HubEvents::reloadFriends()
{
    // Handed to the friends refresh helper together with the REST client; nothing here waits for
    // it.
    refreshFriendsOverviewFromHub(m.friends, m.rest);
}

void HubEvents::reloadConversation(const QString &conversationId)
{
    // Unaddressable ids are dropped before any request is made. The task is started and not
    // awaited, so the handler returns at once.
    if (isAddressable(conversationId))
        reloadConversationTask(conversationId);
}

QCoro::Task<void> HubEvents::reloadConversationTask(QString conversationId)
{
    // Both guards are taken before the await. The ticket discards a reply whose session is no
    // longer current, and the pointer catches destruction of this object while the request is in
    // flight.
    QPointer<HubEvents> self(this);
    const SessionTicket session = m.rest.sessionTicket();
    const QUrl url = hubRequestUrl(m.rest, u"/conversations/{conversationId}", conversationId);
    const std::optional<HttpResult> result = co_await m.rest.authorizedFetch(url, FetchRequest{});
    // A missing result, a non-ok status, a stale session or a destroyed object each end the task
    // without touching the store.
    if (!session.isCurrent() || !self || !result || !result->ok())
        co_return;
    const QJsonValue body = parseJsonBody(result->body);
    // Only the summary that was asked for: a reply naming another conversation is not trusted.
    if (body.isObject() && hubevent::id(body.toObject(), u"id") == conversationId)
        m.conversations.upsertConversationSummary(body.toObject());
}

void HubEvents::refreshServer(const QString &serverId)
{
    refreshServerWorkspace(m.rest, WorkspaceStores{m.workspace, m.unread, m.voice}, serverId);
}

void HubEvents::dropServer(const QString &serverId)
{
    // The channel records are copied out first; an unknown server gives an empty list, so inServer
    // then matches nothing.
    const RecordList channels = m.workspace.channels().value(serverId);
    // An empty id never matches, so an unset active channel is never left.
    const auto inServer = [&](const QString &channelId) {
        if (channelId.isEmpty())
            return false;
        for (const QJsonObject &channel : channels) {
            if (json::text(channel, u"id") == channelId)
                return true;
        }
        return false;
    };
    // Voice is left only when the active session is a channel call in this server, not a
    // conversation call.
    if (m.voice.activeScope() == QLatin1String("channel") && inServer(m.voice.activeChannelId()))
        m.voiceActions.leaveVoiceChannel(); // not awaited
    // The hub follows the text channel shown; the active channel may be a voice channel.
    if (inServer(m.workspace.activeChannelId()))
        m.hub.leaveChannel(m.workspace.activeChannelId());
    if (inServer(m.workspace.activeTextChannelId()))
        m.hub.leaveChannel(m.workspace.activeTextChannelId());
    // The channels are left first, then the server group, and the store removal comes last because
    // the active ids checked above are read from the store.
    m.hub.leaveServer(serverId);
    m.workspace.removeServer(serverId);
}

void HubEvents::markReadOnService(const QString &notificationId)
{
    // The task runs on its own and its result is never checked.
    markReadOnServiceTask(notificationId);
}

QCoro::Task<void> HubEvents::markReadOnServiceTask(QString notificationId)
{
    ApiRequest request;
    request.path = QStringLiteral("/notifications/read");
    FetchRequest fetch;
    fetch.method = QByteArrayLiteral("POST");
    fetch.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // The body is a one-element list; for example, id n1 gives {"notificationIds":["n1"]}.
    fetch.body = QJsonDocument(QJsonObject{{QStringLiteral("notificationIds"), QJsonArray{notificationId}}})
                     .toJson(QJsonDocument::Compact);
    FetchOptions options;
    options.minValiditySeconds = 30;
    // The outcome does not matter: the store already shows the notification read.
    co_await m.rest.authorizedFetch(m.rest.urlFor(request), fetch, options);
}

} // namespace mirvane
