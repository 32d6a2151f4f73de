// The wire record readers: a reply body as the REST client parses it, read through every
// reader of reply shapes and record members, and the rules the views apply to records.
#include "client/api/http_exchange.h"
#include "client/api/json_read.h"
#include "client/api/message_pages.h"
#include "client/api/notification_counts.h"
#include "client/api/notification_item.h"
#include "client/api/record_rules.h"
#include "client/api/rest_transport.h"
#include "client/api/search_page.h"
#include "client/api/stored_user.h"
#include "client/api/voice_records.h"
#include "client/notifications/notification_text.h"
#include "client/session/token_expiry.h"
#include "client/state/member_list_groups.h"
#include "client/state/permission_rules.h"
#include "client/state/role_hierarchy.h"
#include "fuzz_support.h"

#include <QDateTime>
#include <QJsonArray>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

// The user id passed as the acting user to every owner and permission check below.
const QString me = QStringLiteral("u1");

// The title and one-line body of a notification record are built and discarded; only whether
// reading them fails matters here.
void readNotificationItem(const QJsonObject &item)
{
    (void)notificationText::title(item);
    (void)notificationText::oneLineBody(notificationText::body(item));
}

// Every typed reader over every member of a record.
void readMembers(const QJsonObject &record)
{
    // Every typed reader is applied to every member, whatever its JSON type, so each reader also
    // meets values of the types it does not expect.
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = it.key();
        (void)json::text(record, key);
        (void)json::nonBlankText(record, key);
        (void)json::number(record, key);
        (void)json::integer(record, key);
        (void)json::optionalBoolean(record, key);
        (void)json::objects(record, key);
        (void)json::texts(record, key);
        (void)json::textOrNull(record, key);
        (void)json::presence(record, key);
        (void)json::time(record, key);
    }
}

void readRecord(const QJsonObject &record)
{
    readMembers(record);
    // A fixed instant, so invite and timeout checks give the same answer on every run for the same
    // input.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    (void)readStateUnreadCount(record);
    (void)isInviteUsable(record, now);
    (void)isMemberTimedOut(record, now);
    (void)conversationActivityTime(record);
    (void)joinReplyCanPublishMicrophone(record);
    (void)joinReplyCanShareScreen(record, VoiceScope::Channel);
    (void)joinReplyCanShareScreen(record, VoiceScope::Conversation);
    // Each participant entry of a join reply is also read as a voice participant.
    for (const QJsonObject &entry : joinReplyParticipants(record))
        (void)voiceParticipantFromEntry(entry);
    (void)storedUserWithDefaults(record);
    (void)decodeTokenExpiry(json::text(record, u"accessToken"));

    // A server record with its roles and members, as the workspace holds them.
    const QList<QJsonObject> roles = json::objects(record, u"roles");
    // Roles and members come from the same record, so the role lookups below are matched against
    // whatever ids that record holds.
    const QList<QJsonObject> members = json::objects(record, u"members");
    (void)groupMembersForList(members, roles);
    (void)sortRolesByHierarchy(roles);
    // For each member, the label and every role lookup run against the record's own roles.
    for (const QJsonObject &member : members) {
        (void)memberLabel(member);
        (void)highestRole(member, roles);
        (void)highestRolePosition(member, roles);
        (void)hoistedRole(member, roles);
        (void)memberColor(member, roles);
    }
    (void)isServerOwner(record, me);
    (void)hasServerPermission(record, QStringLiteral("ManageRoles"), me);
    // Each listed channel's permission is checked with the enclosing record as its server.
    for (const QJsonObject &channel : json::objects(record, u"channels"))
        (void)hasChannelPermission(record, channel, QStringLiteral("SendMessages"), me);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The raw bytes are kept next to the parsed body: the error reader and the token decoder take
    // the bytes, every other reader takes the parsed value.
    const QByteArray raw = mirvane::fuzz::bytes(data, size);
    const QJsonValue body = parseJsonBody(raw);

    // The same body is read as the error of several client and server statuses.
    for (int status : {400, 403, 404, 413, 500})
        (void)ApiError::fromReply(status, raw);
    (void)decodeTokenExpiry(QString::fromUtf8(raw));

    (void)readMessagePage(body);
    (void)readMessageContext(body);
    (void)pinnedMessagesFromReply(body);
    (void)reactionsFromReply(body);
    // The excerpt texts get fixed values: a count as its digits, "-" for unavailable content.
    ExcerptTexts texts;
    texts.attachmentCount = [](int count) { return QString::number(count); };
    texts.contentUnavailable = QStringLiteral("-");
    for (const SearchHit &hit : readSearchPage(body, texts).results)
        (void)messageExcerpt(hit.message, 3, texts);
    (void)normaliseChannelTagCounts(body);
    (void)unreadCountFromReply(body);

    // The objects json::objects finds in the body, with the body itself in front when it is an
    // object, so a single record and a list of records both reach readRecord.
    QList<QJsonObject> records = json::objects(body);
    if (body.isObject())
        records.prepend(body.toObject());
    for (const QJsonObject &item : notificationItemsFromReply(body))
        readNotificationItem(item);
    for (const QJsonObject &record : records) {
        readRecord(record);
        // Every record is also read as a notification item, not just the items of a notification
        // reply.
        readNotificationItem(notificationItemFromRecord(record));
    }
    return 0;
}
