/*
 * Accepts room events from the local media server and checks their signature. It applies joins and
 * leaves to the voice state only for known users in rooms this service issues tokens for.
 */
#include "voice/media_webhooks.h"

#include "auth/jwt.h"
#include "core/clock.h"
#include "core/service.h"
#include "social/conversation_records.h"
#include "users/user_records.h"
#include "voice/voice_events.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace mirvane::devservice {

namespace {

// The Authorization header is a token signed with the media secret, issued by the media
// key, that carries the SHA-256 of the body.
bool signedByMediaServer(const Service &service, const RequestContext &context)
{
    QString token = QString::fromLatin1(context.header("authorization")).trimmed();
    // The "Bearer " prefix is matched in any case and its 7 characters are dropped. A bare token
    // is used as it is.
    if (token.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        token = token.mid(7).trimmed();
    const Jwt verifier(service.options().livekitSecret.toUtf8());
    const auto claims = verifier.verify(token, nowSeconds());
    // The token must verify with the media secret at the current time and name the media key as
    // issuer.
    if (!claims || claims->value("iss").toString() != service.options().livekitKey)
        return false;
    const QByteArray digest = QCryptographicHash::hash(context.rawBody, QCryptographicHash::Sha256).toBase64();
    // Ties the token to this body: the claim must equal the base64 SHA-256 of the raw bytes, so a
    // token signed for one body fails for another.
    return claims->value("sha256").toString().toLatin1() == digest;
}

// Whether the room names something this service hands out tokens for, with the user in it.
bool knownRoom(Service &service, const QString &room, const QString &userId)
{
    // For "channel:abc" the id is "abc". A room with any other prefix matches neither form and is
    // refused.
    const QString id = room.section(u':', 1);
    if (room == VoiceRooms::channelRoom(id))
        return service.state().table(QStringLiteral("channels")).get(id).value("type").toString() == QLatin1String("voice");
    if (room == VoiceRooms::conversationRoom(id))
        return conversationMemberIds(service.state().table(QStringLiteral("conversations")).get(id)).contains(userId);
    return false;
}

} // namespace

void registerMediaWebhook(Service &service)
{
    // Without a key and secret no signature could be checked, so the route is not added.
    if (service.options().livekitKey.isEmpty() || service.options().livekitSecret.isEmpty())
        return;
    service.router().add("POST", QStringLiteral("/dev/media/webhook"), [&service](RequestContext &context) {
        if (!signedByMediaServer(service, context))
            return errors::unauthorized();
        const QJsonObject event = QJsonDocument::fromJson(context.rawBody).object();
        const QString kind = event.value("event").toString();
        const QString room = event.value("room").toObject().value("name").toString();
        const QString userId = event.value("participant").toObject().value("identity").toString();
        // Unknown users or rooms get an empty reply and are otherwise ignored.
        if (userId.isEmpty() || findUser(service, userId).isEmpty() || !knownRoom(service, room, userId))
            return Reply::empty();
        // A leave counts only for the room the user is recorded in, so a late leave from a room
        // they have already moved out of does not pull them from their new one.
        if (kind == QLatin1String("participant_joined"))
            enterVoice(service, room, userId);
        else if (kind == QLatin1String("participant_left") && service.voice().roomOf(userId) == room)
            leaveVoice(service, userId);
        return Reply::empty();
    }, Access::Public);
}

} // namespace mirvane::devservice
