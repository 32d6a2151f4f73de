/*
 * Handles voice joins and leaves for server voice channels and conversation calls. The routes
 * check access, mint a signed media token and update the in-memory room state. Each change to that
 * state is announced to the server group or to the conversation members. When the service runs its
 * own media server, joins are recorded only once the server reports them through enterVoice;
 * otherwise the join route records them directly.
 */
#include "voice/voice_events.h"

#include "auth/jwt.h"
#include "core/clock.h"
#include "core/events.h"
#include "core/service.h"
#include "messages/notifications.h"
#include "servers/server_access.h"
#include "social/conversation_records.h"
#include "social/relationships.h"
#include "users/user_records.h"

#include <QDateTime>
#include <QJsonArray>

namespace mirvane::devservice {

namespace {

// Six hours in seconds, 21600, added to the issue time to give the token's exp.
constexpr qint64 kMediaTokenLifetime = 6 * 3600;

QJsonObject participantOf(Service &service, const QString &userId)
{
    const QJsonObject user = findUser(service, userId);
    // The participant record kept in the room state and used as the base of every voice
    // announcement.
    return QJsonObject{{"userId", userId}, {"displayName", user.value("displayName")}, {"avatarUrl", user.value("avatarUrl")}};
}

Reply voiceError(int status, const QString &code, const QString &message)
{
    return Reply::error(status, code, message);
}

// A media-server join token: HS256 with the media server's key and secret, identity = user id.
QString mediaToken(Service &service, const QString &room, const QString &userId, bool canPublish)
{
    // nbf is the current time and exp is six hours later. The video grant covers only this one
    // room.
    const qint64 now = nowSeconds();
    const Jwt signer(service.options().livekitSecret.toUtf8());
    return signer.sign(QJsonObject{
        {"iss", service.options().livekitKey}, {"sub", userId}, {"name", findUser(service, userId).value("displayName")},
        {"nbf", double(now)}, {"exp", double(now + kMediaTokenLifetime)}, {"jti", newId()},
        {"video", QJsonObject{{"room", room}, {"roomJoin", true}, {"canPublish", canPublish}, {"canSubscribe", true},
                              {"canPublishData", true}}},
    });
}

std::optional<Reply> mediaServerMissing(Service &service)
{
    const Options &options = service.options();
    // Any one of URL, key or secret being empty is enough for the 503.
    if (options.livekitUrl.isEmpty() || options.livekitKey.isEmpty() || options.livekitSecret.isEmpty())
        return voiceError(503, QStringLiteral("voice.media_server_unavailable"),
                          QStringLiteral("No media server is configured for this service."));
    return std::nullopt;
}

Reply joinRoom(Service &service, const QString &room, const QString &userId, bool canSpeak, bool canStream)
{
    // A non-negative mediaPort means this service runs its own media server, whose webhook later
    // records the join. Here the user is only taken out of a different room they were in.
    if (service.options().mediaPort >= 0) {
        // Our own media server reports the real join once the client connects to the room;
        // until then the user has only left where they were.
        if (service.voice().roomOf(userId) != room)
            leaveVoice(service, userId);
    } else {
        // Without its own media server the join is recorded and announced at once, after a leave
        // for any room the user came from.
        const QString previous = service.voice().join(room, participantOf(service, userId));
        if (!previous.isEmpty())
            announceVoice(service, previous, QStringLiteral("left"), userId);
        announceVoice(service, room, QStringLiteral("joined"), userId);
    }
    // Publishing is granted when the user may speak or stream. The participants list is the room
    // state at this moment, which with the service's own media server excludes this user unless
    // they were already there.
    return Reply::json(QJsonObject{
        {"token", mediaToken(service, room, userId, canSpeak || canStream)},
        {"url", service.options().livekitUrl},
        {"participants", service.voice().participants(room)},
        {"canPublishMicrophone", canSpeak},
        {"canShareScreen", canStream},
    });
}

Reply joinChannel(Service &service, RequestContext &context)
{
    const QString channelId = context.param("channelId");
    const auto scope = openChannel(service, channelId, context.userId);
    if (!scope)
        return voiceError(404, QStringLiteral("voice.channel_not_found"), QStringLiteral("Voice channel not found."));
    if (scope->channel.value("type").toString() != QLatin1String("voice"))
        return voiceError(400, QStringLiteral("voice.channel_type_invalid"), QStringLiteral("The selected channel is not a voice channel."));
    // Permission checks come before the media-server check, so a user without Connect gets 403
    // even when voice is unavailable.
    if (!scope->can("Connect"))
        return errors::forbidden();
    // A missing or unparsable timedOutUntil gives an invalid date and never blocks. The server
    // owner is never blocked by a timeout.
    const QDateTime timedOutUntil = QDateTime::fromString(scope->server.member.value("timedOutUntil").toString(), Qt::ISODateWithMs);
    if (!scope->server.isOwner() && timedOutUntil.isValid() && timedOutUntil > QDateTime::currentDateTimeUtc())
        return voiceError(403, QStringLiteral("voice.join_blocked_by_timeout"), QStringLiteral("You cannot join voice because of a timeout restriction."));
    if (auto missing = mediaServerMissing(service))
        return *missing;
    // A server mute removes speaking rights even when the Speak permission is granted.
    const bool canSpeak = scope->can("Speak") && !scope->server.member.value("isMuted").toBool();
    return joinRoom(service, VoiceRooms::channelRoom(channelId), context.userId, canSpeak, scope->can("Stream"));
}

QJsonObject conversationFor(Service &service, const QString &id, const QString &userId)
{
    const QJsonObject conversation = service.state().table("conversations").get(id);
    // Non-members get an empty object, so the routes answer them as not found.
    return conversationMemberIds(conversation).contains(userId) ? conversation : QJsonObject();
}

Reply conversationNotFound()
{
    return voiceError(404, QStringLiteral("voice.conversation_not_found"), QStringLiteral("Conversation not found."));
}

bool callBlocked(Service &service, const QJsonObject &conversation, const QString &userId)
{
    // Only direct conversations can be blocked. A block in either direction between the user and
    // any other member stops the call.
    if (conversation.value("type").toString() != QLatin1String("direct"))
        return false;
    for (const QString &other : conversationMemberIds(conversation))
        if (other != userId && isBlockedEitherWay(service, userId, other))
            return true;
    return false;
}

} // namespace

void announceVoice(Service &service, const QString &room, const QString &action, const QString &userId)
{
    QJsonObject payload = participantOf(service, userId);
    payload.insert("action", action);
    const QString id = room.section(u':', 1);
    // A room starting with "channel:" is announced to the whole group of the channel's server. Any
    // other room is treated as a conversation and announced to its members.
    if (room.startsWith(QLatin1String("channel:"))) {
        payload.insert("channelId", id);
        const QString serverId = service.state().table("channels").get(id).value("serverId").toString();
        service.events().toGroup(serverGroup(serverId), QStringLiteral("VoiceStateChanged"), payload);
    } else {
        payload.insert("conversationId", id);
        const QJsonObject conversation = service.state().table("conversations").get(id);
        service.events().toUsers(conversationMemberIds(conversation), QStringLiteral("ConversationVoiceStateChanged"), payload);
    }
}

void enterVoice(Service &service, const QString &room, const QString &userId)
{
    // Repeated join reports for the same room send no second announcement.
    if (service.voice().roomOf(userId) == room)
        return;
    // The leave from the previous room is announced before the join.
    const QString previous = service.voice().join(room, participantOf(service, userId));
    if (!previous.isEmpty())
        announceVoice(service, previous, QStringLiteral("left"), userId);
    announceVoice(service, room, QStringLiteral("joined"), userId);
}

void leaveVoice(Service &service, const QString &userId)
{
    const QString room = service.voice().leave(userId);
    // Nothing is announced when the user was in no room.
    if (!room.isEmpty())
        announceVoice(service, room, QStringLiteral("left"), userId);
}

void leaveVoiceIn(Service &service, const QString &userId, const QString &serverId)
{
    const QString room = service.voice().roomOf(userId);
    // Conversation calls and channels of other servers are left alone.
    if (room.startsWith(QLatin1String("channel:"))
        && service.state().table("channels").get(room.section(u':', 1)).value("serverId").toString() == serverId)
        leaveVoice(service, userId);
}

void registerVoiceRoutes(Service &service)
{
    service.api("POST", "/channels/{channelId}/voice/join", [&service](RequestContext &context) {
        return joinChannel(service, context);
    });
    service.api("POST", "/channels/{channelId}/voice/leave", [&service](RequestContext &context) {
        // Leaving a channel the user is not in does nothing and still returns an empty reply.
        if (service.voice().roomOf(context.userId) == VoiceRooms::channelRoom(context.param("channelId")))
            leaveVoice(service, context.userId);
        return Reply::empty();
    });
    service.api("POST", "/conversations/{conversationId}/voice/join", [&service](RequestContext &context) {
        const QJsonObject conversation = conversationFor(service, context.param("conversationId"), context.userId);
        if (conversation.isEmpty())
            return conversationNotFound();
        if (callBlocked(service, conversation, context.userId))
            return voiceError(403, QStringLiteral("voice.conversation_call_blocked"), QStringLiteral("A call cannot be started for this conversation."));
        if (auto missing = mediaServerMissing(service))
            return *missing;
        return joinRoom(service, VoiceRooms::conversationRoom(conversation.value("id").toString()), context.userId, true, true);
    });
    service.api("POST", "/conversations/{conversationId}/voice/leave", [&service](RequestContext &context) {
        // Unlike the channel leave, this route answers a non-member with 404.
        if (conversationFor(service, context.param("conversationId"), context.userId).isEmpty())
            return conversationNotFound();
        if (service.voice().roomOf(context.userId) == VoiceRooms::conversationRoom(context.param("conversationId")))
            leaveVoice(service, context.userId);
        return Reply::empty();
    });
    service.api("GET", "/conversations/{conversationId}/voice/participants", [&service](RequestContext &context) {
        const QJsonObject conversation = conversationFor(service, context.param("conversationId"), context.userId);
        if (conversation.isEmpty())
            return conversationNotFound();
        return Reply::json(service.voice().participants(VoiceRooms::conversationRoom(conversation.value("id").toString())));
    });
    service.api("POST", "/conversations/{conversationId}/voice/ping", [&service](RequestContext &context) {
        const QJsonObject conversation = conversationFor(service, context.param("conversationId"), context.userId);
        if (conversation.isEmpty())
            return conversationNotFound();
        if (callBlocked(service, conversation, context.userId))
            return voiceError(403, QStringLiteral("voice.conversation_call_blocked"), QStringLiteral("A call cannot be started for this conversation."));
        // The ping goes out as a live event and as a notification to every member except the
        // caller.
        const QString actorName = findUser(service, context.userId).value("displayName").toString();
        QStringList others = conversationMemberIds(conversation);
        others.removeAll(context.userId);
        service.events().toUsers(others, QStringLiteral("ConversationVoicePingReceived"),
                                 QJsonObject{{"conversationId", conversation.value("id")}, {"actorUserId", context.userId},
                                             {"actorDisplayName", actorName}, {"conversationName", conversation.value("name")}});
        for (const QString &other : others)
            notify(service, other, QStringLiteral("conversation_voice_ping"), context.userId,
                   QJsonObject{{"conversationId", conversation.value("id")}, {"conversationName", conversation.value("name")},
                               {"title", actorName}, {"body", QStringLiteral("is inviting you to voice chat")}});
        return Reply::empty();
    });
}

} // namespace mirvane::devservice
