/*
 * Checks every REST API helper against a RecordingTransport. A data table pairs each call with the
 * exact method, path, query and JSON body it must record, and further tests cover path-segment
 * encoding, parameters refused before anything is sent, how reply bodies and errors come back,
 * cancel signals, notification conversion and the notification center's three loads. Each call is
 * wrapped so that it blocks in QCoro::waitFor, which means the request is already recorded when
 * the checks run. Bodies are compared as compact JSON text with sorted keys, so field order in the
 * expectations does not matter.
 */
#include "client/api/auth_api.h"
#include "client/api/conversation_api.h"
#include "client/api/friends_api.h"
#include "client/api/invite_api.h"
#include "client/api/legal_api.h"
#include "client/api/link_preview_api.h"
#include "client/api/message_api.h"
#include "client/api/notification_api.h"
#include "client/api/server_api.h"
#include "client/api/user_api.h"
#include "client/api/voice_api.h"
#include "client/api/json_text.h"
#include "client/api/recording_transport.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

using namespace mirvane;
using mirvane::testing::RecordingTransport;
using mirvane::testing::jsonText;

using Call = std::function<void(RestTransport &)>;
// Registers Call with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Call)

namespace {

// Turns any API call that returns a coroutine into a Call that blocks until the call finishes. The
// operation is captured by copy, so the row can outlive the lambda it came from.
template <typename Operation>
Call run(Operation operation)
{
    return [operation](RestTransport &rest) { QCoro::waitFor(operation(rest)); };
}

// body: JSON text of the expected body, or empty for none.
void row(const char *name, Call call, const char *method, const char *path, const char *query = "",
         const char *body = "")
{
    // The order of the pushed values must match the addColumn order in requests_data: call,
    // method, path, query, body. An empty query or body means none is expected.
    QTest::newRow(name) << call << QByteArray(method) << QString::fromUtf8(path) << QString::fromUtf8(query)
                        << QByteArray(body);
}

// Joins the query items as name=value with "&", in the order they were recorded. Values are shown
// raw, without escaping, and an item with no value shows "<absent>", so it cannot be confused with
// an empty value.
QString queryText(const QList<QueryItem> &query)
{
    QStringList parts;
    for (const QueryItem &item : query)
        parts.append(item.name + u'=' + item.value.value_or(QStringLiteral("<absent>")));
    return parts.join(u'&');
}

ApiReply failure(int status)
{
    // The error body carries the code "x.failed", which replyBodiesAndErrorsPassThrough expects to
    // come back through the reply.
    return ApiReply::failure(ApiError::fromReply(status, R"({"code":"x.failed"})"));
}

QJsonValue json(const char *text)
{
    // Empty text gives an undefined value, not an object.
    return mirvane::testing::jsonValue(text);
}

const QString S = QStringLiteral("s1");   // server
const QString C = QStringLiteral("c1");   // channel
const QString K = QStringLiteral("k1");   // category
const QString M = QStringLiteral("m1");   // message
const QString U = QStringLiteral("u1");   // user
const QString V = QStringLiteral("v1");   // conversation
const QString R = QStringLiteral("r1");   // role
const QString E = QStringLiteral("e1");   // emoji
const QString F = QStringLiteral("f1");   // friendship
// A 2048-byte PNG; every upload-session row expects exactly the FILE_BODY fields for it.
const UploadFile FILE_{QStringLiteral("a.png"), QStringLiteral("image/png"), 2048};
constexpr const char *FILE_BODY = R"({"fileName":"a.png","contentType":"image/png","size":2048})";

} // namespace

// Slots are declared here and defined below; each _data slot feeds the slot of the same name
// without the suffix.
class TestApiCatalogue : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void pathParametersStayInsideTheirSegment_data();
    void pathParametersStayInsideTheirSegment();
    void unaddressableParametersAreNotSent_data();
    void unaddressableParametersAreNotSent();
    void replyBodiesAndErrorsPassThrough();
    void discardingCallsYieldOnlyTheOutcome();
    void linkPreviewCarriesItsCancelSignal();
    void notificationLoadsAreConverted();
    void centerIssuesAllThreeLoadsAtOnce();
    void centerFailsWhenAnyLoadFails_data();
    void centerFailsWhenAnyLoadFails();
};

void TestApiCatalogue::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");

    // authApi
    row("register", run([](auto &r) {
            // The display name "  Ada  " is trimmed to "Ada", and each legal document becomes a
            // slug and version object, sent in the order given.
            return authApi::register_(r, {"ada", "  Ada  ", "ada@example.org", "pw", {{"terms", "3"}, {"privacy", "2"}}});
        }),
        "POST", "/auth/register", "",
        R"({"username":"ada","displayName":"Ada","email":"ada@example.org","password":"pw",
            "acceptedLegalDocuments":[{"slug":"terms","version":"3"},{"slug":"privacy","version":"2"}]})");
    row("register without display name", run([](auto &r) {
            // A display name of only spaces leaves the field out entirely, while
            // acceptedLegalDocuments is still sent as an empty array.
            return authApi::register_(r, {"ada", "   ", "ada@example.org", "pw", {}});
        }),
        "POST", "/auth/register", "",
        R"({"username":"ada","email":"ada@example.org","password":"pw","acceptedLegalDocuments":[]})");
    // The user name goes in a field called identifier.
    row("login", run([](auto &r) { return authApi::login(r, "ada", "pw"); }), "POST", "/auth/login", "",
        R"({"identifier":"ada","password":"pw"})");
    row("exchangeHandoff", run([](auto &r) { return authApi::exchangeHandoff(r, "h1"); }), "POST",
        "/auth/handoff/exchange", "", R"({"code":"h1"})");
    row("refresh", run([](auto &r) { return authApi::refresh(r, "t1"); }), "POST", "/auth/refresh", "",
        R"({"token":"t1"})");

    // legalApi
    row("getCatalog", run([](auto &r) { return legalApi::getCatalog(r); }), "GET", "/legal/catalog");

    // serverApi: servers and media
    row("server getAll", run([](auto &r) { return serverApi::getAll(r); }), "GET", "/servers");
    row("getServer", run([](auto &r) { return serverApi::getServer(r, S); }), "GET", "/servers/s1");
    // Server names are trimmed on create and on update alike.
    row("server create", run([](auto &r) { return serverApi::create(r, " Guild "); }), "POST", "/servers", "",
        R"({"name":"Guild"})");
    row("server update", run([](auto &r) { return serverApi::update(r, S, " Guild 2 "); }), "PATCH", "/servers/s1",
        "", R"({"name":"Guild 2"})");
    row("createIconUploadSession", run([](auto &r) { return serverApi::createIconUploadSession(r, S, FILE_); }),
        "POST", "/servers/s1/icon/upload-session", "", FILE_BODY);
    row("finalizeIconUpload", run([](auto &r) { return serverApi::finalizeIconUpload(r, S, "ok1"); }), "POST",
        "/servers/s1/icon/complete", "", R"({"objectKey":"ok1"})");
    row("deleteIcon", run([](auto &r) { return serverApi::deleteIcon(r, S); }), "DELETE", "/servers/s1/icon");
    row("createBackgroundUploadSession",
        run([](auto &r) { return serverApi::createBackgroundUploadSession(r, S, FILE_); }), "POST",
        "/servers/s1/background/upload-session", "", FILE_BODY);
    row("finalizeBackgroundUpload", run([](auto &r) { return serverApi::finalizeBackgroundUpload(r, S, "ok2"); }),
        "POST", "/servers/s1/background/complete", "", R"({"objectKey":"ok2"})");
    row("deleteBackground", run([](auto &r) { return serverApi::deleteBackground(r, S); }), "DELETE",
        "/servers/s1/background");
    row("server delete", run([](auto &r) { return serverApi::delete_(r, S); }), "DELETE", "/servers/s1");
    row("server leave", run([](auto &r) { return serverApi::leave(r, S); }), "DELETE", "/servers/s1/membership");

    // serverApi: channels, categories and layout
    row("getChannels", run([](auto &r) { return serverApi::getChannels(r, S); }), "GET", "/servers/s1/channels");
    row("getChannelCategories", run([](auto &r) { return serverApi::getChannelCategories(r, S); }), "GET",
        "/servers/s1/channels/categories");
    row("createChannel", run([](auto &r) {
            // The name and the topic are both trimmed, and the category id is sent as given.
            return serverApi::createChannel(r, S, {" general ", " chat here ", "text", K});
        }),
        "POST", "/servers/s1/channels", "",
        R"({"name":"general","topic":"chat here","type":"text","categoryId":"k1"})");
    row("createChannel top level without topic", run([](auto &r) {
            // A blank topic and a missing category are both sent as null rather than left out.
            return serverApi::createChannel(r, S, {"lobby", "  ", "voice", std::nullopt});
        }),
        "POST", "/servers/s1/channels", "", R"({"name":"lobby","topic":null,"type":"voice","categoryId":null})");
    // An empty topic on update is also sent as null.
    row("updateChannel", run([](auto &r) { return serverApi::updateChannel(r, S, C, " news ", ""); }), "PATCH",
        "/servers/s1/channels/c1", "", R"({"name":"news","topic":null})");
    row("deleteChannel", run([](auto &r) { return serverApi::deleteChannel(r, S, C); }), "DELETE",
        "/servers/s1/channels/c1");
    row("createCategory", run([](auto &r) { return serverApi::createCategory(r, S, "Text"); }), "POST",
        "/servers/s1/channels/categories", "", R"({"name":"Text"})");
    row("updateCategory", run([](auto &r) { return serverApi::updateCategory(r, S, K, "Voice"); }), "PATCH",
        "/servers/s1/channels/categories/k1", "", R"({"name":"Voice"})");
    row("deleteCategory", run([](auto &r) { return serverApi::deleteCategory(r, S, K); }), "DELETE",
        "/servers/s1/channels/categories/k1");
    row("reorderChannelLayout", run([](auto &r) {
            // Categories carry an id and a position. Channels also carry a categoryId, which is
            // null for a top-level channel such as c2.
            return serverApi::reorderChannelLayout(r, S, {{{K, 1}}, {{C, K, 0}, {"c2", std::nullopt, 2}}});
        }),
        "PUT", "/servers/s1/channels/layout", "",
        R"({"categories":[{"id":"k1","position":1}],
            "channels":[{"id":"c1","categoryId":"k1","position":0},{"id":"c2","categoryId":null,"position":2}]})");
    row("getChannelPermissions", run([](auto &r) { return serverApi::getChannelPermissions(r, S, C); }), "GET",
        "/servers/s1/channels/c1/permissions");
    row("replaceChannelPermissions", run([](auto &r) {
            // The overwrite's id "o1" is removed and the rest is wrapped in an "overrides" array.
            const QJsonObject overwrite = json(R"({"id":"o1","targetType":"Role","targetRoleId":"r1",
                "targetUserId":null,"allowPermissions":["SendMessages"],"denyPermissions":[]})").toObject();
            return serverApi::replaceChannelPermissions(r, S, C, {overwrite});
        }),
        "PUT", "/servers/s1/channels/c1/permissions", "",
        R"({"overrides":[{"targetType":"Role","targetRoleId":"r1","targetUserId":null,
            "allowPermissions":["SendMessages"],"denyPermissions":[]}]})");
    row("getCategoryPermissions", run([](auto &r) { return serverApi::getCategoryPermissions(r, S, K); }), "GET",
        "/servers/s1/categories/k1/permissions");
    row("replaceCategoryPermissions", run([](auto &r) {
            const QJsonObject overwrite = json(R"({"id":"o2","targetType":"Everyone"})").toObject();
            // An overwrite holding only a target type is sent as it is, minus the id; no missing
            // fields are filled in.
            return serverApi::replaceCategoryPermissions(r, S, K, {overwrite});
        }),
        "PUT", "/servers/s1/categories/k1/permissions", "", R"({"overrides":[{"targetType":"Everyone"}]})");

    // serverApi: members, roles, commands, emojis, read states and voice state
    row("getMembers", run([](auto &r) { return serverApi::getMembers(r, S); }), "GET", "/servers/s1/members");
    // The first page asks for 120 members; the next page adds the cursor after the limit.
    row("getMemberDirectoryPage first page", run([](auto &r) { return serverApi::getMemberDirectoryPage(r, S); }),
        "GET", "/servers/s1/members/directory", "limit=120");
    row("getMemberDirectoryPage next page",
        run([](auto &r) { return serverApi::getMemberDirectoryPage(r, S, QStringLiteral("cur")); }), "GET",
        "/servers/s1/members/directory", "limit=120&cursor=cur");
    row("getChannelReadStates", run([](auto &r) { return serverApi::getChannelReadStates(r, S); }), "GET",
        "/servers/s1/read-states");
    row("getRoles", run([](auto &r) { return serverApi::getRoles(r, S); }), "GET", "/servers/s1/roles");
    // createRole sends an empty object, not no body. requests() tells the two apart, because an
    // empty expectation there means no body at all.
    row("createRole", run([](auto &r) { return serverApi::createRole(r, S); }), "POST", "/servers/s1/roles", "",
        "{}");
    row("updateRole", run([](auto &r) {
            return serverApi::updateRole(r, S, R, {"Mods", "#E67E22", {"KickMembers", "BanMembers"}, true, false});
        }),
        "PATCH", "/servers/s1/roles/r1", "",
        R"({"name":"Mods","colorHex":"#E67E22","permissions":["KickMembers","BanMembers"],
            "displaySeparately":true,"mentionable":false})");
    row("updateRole without colour", run([](auto &r) {
            // A missing colour is sent as null, and an empty permission list is sent as [].
            return serverApi::updateRole(r, S, R, {"Plain", std::nullopt, {}, false, true});
        }),
        "PATCH", "/servers/s1/roles/r1", "",
        R"({"name":"Plain","colorHex":null,"permissions":[],"displaySeparately":false,"mentionable":true})");
    row("deleteRole", run([](auto &r) { return serverApi::deleteRole(r, S, R); }), "DELETE", "/servers/s1/roles/r1");
    // The role ids are sent in the order given.
    row("reorderRoles", run([](auto &r) { return serverApi::reorderRoles(r, S, {"r2", "r1"}); }), "PUT",
        "/servers/s1/roles/order", "", R"({"roleIds":["r2","r1"]})");
    row("updateMemberRoles", run([](auto &r) { return serverApi::updateMemberRoles(r, S, U, {"r1"}); }), "PUT",
        "/servers/s1/members/u1/roles", "", R"({"roleIds":["r1"]})");
    row("getCommands", run([](auto &r) { return serverApi::getCommands(r, S); }), "GET", "/servers/s1/commands");
    row("server getEmojis", run([](auto &r) { return serverApi::getEmojis(r, S); }), "GET", "/servers/s1/emojis");
    row("createEmojiUploadSession", run([](auto &r) { return serverApi::createEmojiUploadSession(r, S, FILE_); }),
        "POST", "/servers/s1/emojis/upload-session", "", FILE_BODY);
    // The emoji name is trimmed and the animated flag is passed through.
    row("createEmoji", run([](auto &r) { return serverApi::createEmoji(r, S, {" party ", "ok3", true}); }), "POST",
        "/servers/s1/emojis", "", R"({"name":"party","objectKey":"ok3","isAnimated":true})");
    row("updateEmoji", run([](auto &r) { return serverApi::updateEmoji(r, S, E, "wave"); }), "PATCH",
        "/servers/s1/emojis/e1", "", R"({"name":"wave"})");
    row("deleteEmoji", run([](auto &r) { return serverApi::deleteEmoji(r, S, E); }), "DELETE",
        "/servers/s1/emojis/e1");
    row("updateOwnMentionPreference", run([](auto &r) { return serverApi::updateOwnMentionPreference(r, S, false); }),
        "PUT", "/servers/s1/membership/mentions", "", R"({"mentionsEnabled":false})");
    row("getVoiceState", run([](auto &r) { return serverApi::getVoiceState(r, S); }), "GET",
        "/servers/s1/voice-state");

    // serverApi: moderation
    row("updateMemberMute", run([](auto &r) { return serverApi::updateMemberMute(r, S, U, true); }), "PUT",
        "/servers/s1/members/u1/mute", "", R"({"isMuted":true})");
    row("applyMemberTimeout for a duration", run([](auto &r) {
            // A timeout set by duration sends a null untilUtc, and the reason is trimmed.
            return serverApi::applyMemberTimeout(r, S, U, {60, std::nullopt, "  spam "});
        }),
        "PUT", "/servers/s1/members/u1/timeout", "", R"({"durationMinutes":60,"untilUtc":null,"reason":"spam"})");
    row("applyMemberTimeout until a time", run([](auto &r) {
            // A timeout set by end time sends a null duration, and a reason of only spaces becomes
            // null.
            return serverApi::applyMemberTimeout(r, S, U, {std::nullopt, "2030-01-01T00:00:00Z", " "});
        }),
        "PUT", "/servers/s1/members/u1/timeout", "",
        R"({"durationMinutes":null,"untilUtc":"2030-01-01T00:00:00Z","reason":null})");
    row("clearMemberTimeout", run([](auto &r) { return serverApi::clearMemberTimeout(r, S, U); }), "DELETE",
        "/servers/s1/members/u1/timeout");
    // A ban always sends isActive true. A reason is trimmed, and an empty one becomes null.
    row("applyMemberBan", run([](auto &r) { return serverApi::applyMemberBan(r, S, U, " raid "); }), "PUT",
        "/servers/s1/members/u1/ban", "", R"({"reason":"raid","isActive":true})");
    row("applyMemberBan without reason", run([](auto &r) { return serverApi::applyMemberBan(r, S, U, ""); }), "PUT",
        "/servers/s1/members/u1/ban", "", R"({"reason":null,"isActive":true})");
    row("clearMemberBan", run([](auto &r) { return serverApi::clearMemberBan(r, S, U); }), "DELETE",
        "/servers/s1/members/u1/ban");
    row("kickMember", run([](auto &r) { return serverApi::kickMember(r, S, U); }), "DELETE", "/servers/s1/members/u1");
    row("moveMemberVoiceChannel", run([](auto &r) { return serverApi::moveMemberVoiceChannel(r, S, U, C); }), "PUT",
        "/servers/s1/members/u1/voice-channel", "", R"({"channelId":"c1"})");
    row("getBans", run([](auto &r) { return serverApi::getBans(r, S); }), "GET", "/servers/s1/bans");
    row("getModerationLogs", run([](auto &r) { return serverApi::getModerationLogs(r, S); }), "GET",
        "/servers/s1/moderation/logs");

    // serverApi: invites
    row("createInvite for a day", run([](auto &r) { return serverApi::createInvite(r, S, false); }), "POST",
        "/servers/s1/invites", "", R"({"expiresInHours":24,"isUnlimited":false})");
    row("createInvite unlimited", run([](auto &r) { return serverApi::createInvite(r, S, true); }), "POST",
        "/servers/s1/invites", "", R"({"expiresInHours":null,"isUnlimited":true})");
    row("getInvites", run([](auto &r) { return serverApi::getInvites(r, S); }), "GET", "/servers/s1/invites");
    row("deleteInvite", run([](auto &r) { return serverApi::deleteInvite(r, S, "i1"); }), "DELETE",
        "/servers/s1/invites/i1");
    row("sendDirectInvite", run([](auto &r) { return serverApi::sendDirectInvite(r, S, U); }), "POST",
        "/servers/s1/invites/direct-messages", "", R"({"targetUserId":"u1"})");

    // inviteApi
    row("invite get", run([](auto &r) { return inviteApi::get(r, "AbC123"); }), "GET", "/invites/AbC123");
    row("invite join", run([](auto &r) { return inviteApi::join(r, "AbC123"); }), "POST", "/invites/AbC123/join");

    // userApi
    row("getMe", run([](auto &r) { return userApi::getMe(r); }), "GET", "/users/me");
    row("updateMe display name", run([](auto &r) {
            // Only the fields that are set are sent, and the display name is trimmed; each of the
            // three rows sends exactly one field.
            return userApi::updateMe(r, {QStringLiteral(" Ada L "), std::nullopt, std::nullopt});
        }),
        "PATCH", "/users/me", "", R"({"displayName":"Ada L"})");
    row("updateMe status", run([](auto &r) {
            return userApi::updateMe(r, {std::nullopt, QStringLiteral("dnd"), std::nullopt});
        }),
        "PATCH", "/users/me", "", R"({"status":"dnd"})");
    row("updateMe direct messages", run([](auto &r) {
            return userApi::updateMe(r, {std::nullopt, std::nullopt, false});
        }),
        "PATCH", "/users/me", "", R"({"allowDirectMessagesFromNonFriends":false})");
    row("createAvatarUploadSession", run([](auto &r) { return userApi::createAvatarUploadSession(r, FILE_); }),
        "POST", "/users/me/avatar/upload-session", "", FILE_BODY);
    row("finalizeAvatarUpload", run([](auto &r) { return userApi::finalizeAvatarUpload(r, "ok4"); }), "POST",
        "/users/me/avatar/complete", "", R"({"objectKey":"ok4"})");
    row("deleteAvatar", run([](auto &r) { return userApi::deleteAvatar(r); }), "DELETE", "/users/me/avatar");
    row("user getEmojis", run([](auto &r) { return userApi::getEmojis(r); }), "GET", "/users/me/emojis");
    row("getProfileSummary", run([](auto &r) { return userApi::getProfileSummary(r, U); }), "GET",
        "/users/u1/profile");
    row("getNote", run([](auto &r) { return userApi::getNote(r, U); }), "GET", "/users/u1/note");
    // The note is trimmed of its leading spaces and its trailing space and newline.
    row("saveNote", run([](auto &r) { return userApi::saveNote(r, U, "  met at the meetup \n"); }), "PUT",
        "/users/u1/note", "", R"({"content":"met at the meetup"})");

    // friendsApi
    row("getOverview", run([](auto &r) { return friendsApi::getOverview(r); }), "GET", "/friends");
    // The query value keeps its space as it was recorded.
    row("friends search", run([](auto &r) { return friendsApi::search(r, "ad a"); }), "GET", "/friends/search",
        "q=ad a");
    row("sendRequest", run([](auto &r) { return friendsApi::sendRequest(r, U); }), "POST", "/friends/requests", "",
        R"({"targetUserId":"u1"})");
    row("acceptRequest", run([](auto &r) { return friendsApi::acceptRequest(r, F); }), "POST",
        "/friends/requests/f1/accept");
    row("rejectRequest", run([](auto &r) { return friendsApi::rejectRequest(r, F); }), "POST",
        "/friends/requests/f1/reject");
    row("cancelRequest", run([](auto &r) { return friendsApi::cancelRequest(r, F); }), "DELETE",
        "/friends/requests/f1");
    row("removeFriend", run([](auto &r) { return friendsApi::removeFriend(r, U); }), "DELETE", "/friends/u1");
    row("blockUser", run([](auto &r) { return friendsApi::blockUser(r, U); }), "POST", "/friends/blocks", "",
        R"({"targetUserId":"u1"})");
    row("unblockUser", run([](auto &r) { return friendsApi::unblockUser(r, U); }), "DELETE", "/friends/blocks/u1");

    // conversationApi
    row("conversation getAll", run([](auto &r) { return conversationApi::getAll(r); }), "GET", "/conversations");
    row("getConversation", run([](auto &r) { return conversationApi::getConversation(r, V); }), "GET",
        "/conversations/v1");
    // Creating a direct conversation puts the user id in the path and sends no body.
    row("createDirectConversation", run([](auto &r) { return conversationApi::createDirectConversation(r, U); }),
        "POST", "/conversations/direct/u1");
    row("createGroupConversation", run([](auto &r) {
            // Without a name the name field is left out, not sent as null.
            return conversationApi::createGroupConversation(r, {"u1", "u2"});
        }),
        "POST", "/conversations/group", "", R"({"memberUserIds":["u1","u2"]})");
    row("createGroupConversation named", run([](auto &r) {
            return conversationApi::createGroupConversation(r, {"u1"}, QStringLiteral("Trip"));
        }),
        "POST", "/conversations/group", "", R"({"memberUserIds":["u1"],"name":"Trip"})");
    row("addMembers", run([](auto &r) { return conversationApi::addMembers(r, V, {"u3"}); }), "POST",
        "/conversations/v1/members", "", R"({"userIds":["u3"]})");
    row("addMembers named", run([](auto &r) {
            return conversationApi::addMembers(r, V, {"u3"}, QStringLiteral("Crew"));
        }),
        "POST", "/conversations/v1/members", "", R"({"userIds":["u3"],"name":"Crew"})");
    row("updateConversation", run([](auto &r) { return conversationApi::updateConversation(r, V, "Crew 2"); }),
        "PATCH", "/conversations/v1", "", R"({"name":"Crew 2"})");
    // The newest page asks for 50 messages by default; an older page puts "before" ahead of
    // "limit" and can change the limit, here to 30.
    row("conversation getMessages newest", run([](auto &r) { return conversationApi::getMessages(r, V); }), "GET",
        "/conversations/v1/messages", "limit=50");
    row("conversation getMessages older", run([](auto &r) {
            return conversationApi::getMessages(r, V, QStringLiteral("m0"), 30);
        }),
        "GET", "/conversations/v1/messages", "before=m0&limit=30");
    // A message context asks for 25 messages on each side.
    row("conversation getMessageContext", run([](auto &r) { return conversationApi::getMessageContext(r, V, M); }),
        "GET", "/conversations/v1/messages/m1/context", "before=25&after=25");
    // An empty preview and a false suppress flag are left out, so the body holds only the content.
    // A channel send, by contrast, always includes replyToMessageId and attachments.
    row("sendMessage plain", run([](auto &r) { return conversationApi::sendMessage(r, V, {"hi", {}, false}); }),
        "POST", "/conversations/v1/messages", "", R"({"content":"hi"})");
    row("sendMessage with preview", run([](auto &r) {
            const QJsonObject preview = json(R"({"url":"https://a.example","siteName":null,"title":"A",
                "description":null,"imageUrl":null})").toObject();
            // The preview object is put in the body as it is, with its null fields kept.
            return conversationApi::sendMessage(r, V, {"see https://a.example", preview, false});
        }),
        "POST", "/conversations/v1/messages", "",
        R"({"content":"see https://a.example","linkPreview":{"url":"https://a.example","siteName":null,
            "title":"A","description":null,"imageUrl":null}})");
    row("sendMessage suppressed", run([](auto &r) {
            return conversationApi::sendMessage(r, V, {"https://a.example", {}, true});
        }),
        "POST", "/conversations/v1/messages", "", R"({"content":"https://a.example","suppressLinkPreview":true})");
    row("editMessage", run([](auto &r) { return conversationApi::editMessage(r, V, M, "fixed"); }), "PATCH",
        "/conversations/v1/messages/m1", "", R"({"content":"fixed"})");
    row("editMessage suppressed", run([](auto &r) { return conversationApi::editMessage(r, V, M, "x", true); }),
        "PATCH", "/conversations/v1/messages/m1", "", R"({"content":"x","suppressLinkPreview":true})");
    row("deleteMessage", run([](auto &r) { return conversationApi::deleteMessage(r, V, M); }), "DELETE",
        "/conversations/v1/messages/m1");
    // With no reason, a conversation report sends {}. A channel report with a blank reason sends
    // reason null instead.
    row("reportMessage without reason", run([](auto &r) { return conversationApi::reportMessage(r, V, M); }), "POST",
        "/conversations/v1/messages/m1/report", "", "{}");
    row("reportMessage with reason", run([](auto &r) {
            return conversationApi::reportMessage(r, V, M, QStringLiteral("spam"));
        }),
        "POST", "/conversations/v1/messages/m1/report", "", R"({"reason":"spam"})");
    row("conversation clearAllReactions", run([](auto &r) { return conversationApi::clearAllReactions(r, V, M); }),
        "DELETE", "/conversations/v1/messages/m1/reactions");
    row("conversation getReactionDetails", run([](auto &r) {
            // Reaction details carry the emoji in the query, while adding or removing a reaction
            // carries it in the body.
            return conversationApi::getReactionDetails(r, V, M, ReactionKey::unicode("👍"));
        }),
        "GET", "/conversations/v1/messages/m1/reactions/details", "unicodeEmoji=👍");
    row("conversation addReaction", run([](auto &r) {
            return conversationApi::addReaction(r, V, M, ReactionKey::custom(E));
        }),
        "PUT", "/conversations/v1/messages/m1/reactions/me", "", R"({"customEmojiId":"e1"})");
    row("conversation removeReaction", run([](auto &r) {
            return conversationApi::removeReaction(r, V, M, ReactionKey::unicode("🎉"));
        }),
        "DELETE", "/conversations/v1/messages/m1/reactions/me", "", R"({"unicodeEmoji":"🎉"})");
    row("conversation joinVoice", run([](auto &r) { return conversationApi::joinVoice(r, V); }), "POST",
        "/conversations/v1/voice/join");
    row("conversation leaveVoice", run([](auto &r) { return conversationApi::leaveVoice(r, V); }), "POST",
        "/conversations/v1/voice/leave");
    row("getVoiceParticipants", run([](auto &r) { return conversationApi::getVoiceParticipants(r, V); }), "GET",
        "/conversations/v1/voice/participants");
    row("pingVoice", run([](auto &r) { return conversationApi::pingVoice(r, V); }), "POST",
        "/conversations/v1/voice/ping");

    // messageApi
    row("channel getMessages newest", run([](auto &r) { return messageApi::getMessages(r, C); }), "GET",
        "/channels/c1/messages", "limit=50");
    row("channel getMessages older", run([](auto &r) {
            return messageApi::getMessages(r, C, QStringLiteral("m0"));
        }),
        "GET", "/channels/c1/messages", "before=m0&limit=50");
    row("channel getMessageContext", run([](auto &r) { return messageApi::getMessageContext(r, C, M); }), "GET",
        "/channels/c1/messages/m1/context", "before=25&after=25");
    row("createAttachmentUploadSession", run([](auto &r) {
            return messageApi::createAttachmentUploadSession(r, C, FILE_);
        }),
        "POST", "/channels/c1/messages/attachments/upload-session", "", FILE_BODY);
    row("getAttachmentAccessUrl", run([](auto &r) { return messageApi::getAttachmentAccessUrl(r, C, M, "a1"); }),
        "GET", "/channels/c1/messages/m1/attachments/a1/access-url");
    // The first braces hold the text, the preview and the suppress flag, followed by the reply id
    // and the attachments; with no reply the id is sent as null.
    row("send plain", run([](auto &r) { return messageApi::send(r, C, {{"hello", {}, false}, std::nullopt, {}}); }),
        "POST", "/channels/c1/messages", "", R"({"content":"hello","replyToMessageId":null,"attachments":[]})");
    row("send reply with attachments", run([](auto &r) {
            // Empty content is still sent, and the attachments become objectKey and fileName
            // pairs.
            return messageApi::send(r, C, {{"", {}, true}, M, {{"ok5", "a.png"}, {"ok6", "b.txt"}}});
        }),
        "POST", "/channels/c1/messages", "",
        R"({"content":"","replyToMessageId":"m1","suppressLinkPreview":true,
            "attachments":[{"objectKey":"ok5","fileName":"a.png"},{"objectKey":"ok6","fileName":"b.txt"}]})");
    // The raw command input is trimmed before it is sent.
    row("executeCommand", run([](auto &r) { return messageApi::executeCommand(r, C, "cmd1", " /roll 2d6 "); }),
        "POST", "/channels/c1/interactions/commands", "", R"({"commandId":"cmd1","rawInput":"/roll 2d6"})");
    row("channel edit", run([](auto &r) { return messageApi::edit(r, C, M, "edited"); }), "PATCH",
        "/channels/c1/messages/m1", "", R"({"content":"edited"})");
    row("channel edit suppressed", run([](auto &r) { return messageApi::edit(r, C, M, "edited", true); }), "PATCH",
        "/channels/c1/messages/m1", "", R"({"content":"edited","suppressLinkPreview":true})");
    row("channel delete", run([](auto &r) { return messageApi::delete_(r, C, M); }), "DELETE",
        "/channels/c1/messages/m1");
    row("channel report", run([](auto &r) { return messageApi::report(r, C, M, " rude "); }), "POST",
        "/channels/c1/messages/m1/report", "", R"({"reason":"rude"})");
    // A reason of only spaces is sent as null.
    row("channel report without reason", run([](auto &r) { return messageApi::report(r, C, M, "  "); }), "POST",
        "/channels/c1/messages/m1/report", "", R"({"reason":null})");
    row("channel clearAllReactions", run([](auto &r) { return messageApi::clearAllReactions(r, C, M); }), "DELETE",
        "/channels/c1/messages/m1/reactions");
    row("channel getReactionDetails", run([](auto &r) {
            return messageApi::getReactionDetails(r, C, M, ReactionKey::custom(E));
        }),
        "GET", "/channels/c1/messages/m1/reactions/details", "customEmojiId=e1");
    row("channel addReaction", run([](auto &r) {
            return messageApi::addReaction(r, C, M, ReactionKey::unicode("👍"));
        }),
        "PUT", "/channels/c1/messages/m1/reactions/me", "", R"({"unicodeEmoji":"👍"})");
    row("channel removeReaction", run([](auto &r) {
            return messageApi::removeReaction(r, C, M, ReactionKey::custom(E));
        }),
        "DELETE", "/channels/c1/messages/m1/reactions/me", "", R"({"customEmojiId":"e1"})");
    row("removeUserReaction", run([](auto &r) {
            return messageApi::removeUserReaction(r, C, M, U, ReactionKey::unicode("👍"));
        }),
        "DELETE", "/channels/c1/messages/m1/reactions/users/u1", "", R"({"unicodeEmoji":"👍"})");
    row("getReadState", run([](auto &r) { return messageApi::getReadState(r, C); }), "GET", "/channels/c1/read-state");
    row("updateReadState", run([](auto &r) { return messageApi::updateReadState(r, C, M); }), "PUT",
        "/channels/c1/read-state", "", R"({"lastReadMessageId":"m1"})");
    row("getPins", run([](auto &r) { return messageApi::getPins(r, C); }), "GET", "/channels/c1/pins");
    row("pin", run([](auto &r) { return messageApi::pin(r, C, M); }), "PUT", "/channels/c1/messages/m1/pin");
    row("unpin", run([](auto &r) { return messageApi::unpin(r, C, M); }), "DELETE", "/channels/c1/messages/m1/pin");
    row("search with only a query", run([](auto &r) { return messageApi::search(r, C, {"hello"}); }), "GET",
        "/channels/c1/messages/search", "q=hello");
    row("search with everything", run([](auto &r) {
            return messageApi::search(r, C, {"hello", QStringLiteral("u1"), QStringLiteral("m9"), 20});
        }),
        "GET", "/channels/c1/messages/search", "q=hello&authorId=u1&beforeMessageId=m9&limit=20");

    // voiceApi
    row("joinChannel", run([](auto &r) { return voiceApi::joinChannel(r, C); }), "POST", "/channels/c1/voice/join");
    row("leaveChannel", run([](auto &r) { return voiceApi::leaveChannel(r, C); }), "POST",
        "/channels/c1/voice/leave");

    // linkPreviewApi
    row("resolve", run([](auto &r) { return linkPreviewApi::resolve(r, "https://a.example/x?y=1", nullptr); }),
        "POST", "/link-previews/resolve", "", R"({"url":"https://a.example/x?y=1"})");

    // notificationApi
    row("getNotifications", run([](auto &r) { return notificationApi::getNotifications(r); }), "GET",
        "/notifications");
    row("getUnreadCount", run([](auto &r) { return notificationApi::getUnreadCount(r); }), "GET",
        "/notifications/unread-count");
    row("getChannelTagCounts", run([](auto &r) { return notificationApi::getChannelTagCounts(r); }), "GET",
        "/notifications/channel-tag-counts");
    row("markRead several", run([](auto &r) {
            // All four mark-read helpers post to the same path, each with a different key: a list
            // of ids, a single id wrapped in a list, a channelId, a conversationId, or markAll.
            return notificationApi::markRead(r, notificationApi::MarkReadTarget::notifications({"n1", "n2"}));
        }),
        "POST", "/notifications/read", "", R"({"notificationIds":["n1","n2"]})");
    row("markAsRead", run([](auto &r) { return notificationApi::markAsRead(r, "n1"); }), "POST",
        "/notifications/read", "", R"({"notificationIds":["n1"]})");
    row("markChannelAsRead", run([](auto &r) { return notificationApi::markChannelAsRead(r, C); }), "POST",
        "/notifications/read", "", R"({"channelId":"c1"})");
    row("markConversationAsRead", run([](auto &r) { return notificationApi::markConversationAsRead(r, V); }), "POST",
        "/notifications/read", "", R"({"conversationId":"v1"})");
    row("markAllAsRead", run([](auto &r) { return notificationApi::markAllAsRead(r); }), "POST",
        "/notifications/read", "", R"({"markAll":true})");
}

// Runs the row's call on a new transport and expects exactly one request.
void TestApiCatalogue::requests()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    RecordingTransport rest;
    call(rest);
    QCOMPARE(rest.requests.size(), 1);
    const ApiRequest &request = rest.requests.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(queryText(request.query), query);
    if (body.isEmpty()) {
        // If a body was sent when none was expected, the failure message prints it.
        QVERIFY2(!request.body.has_value(), qPrintable(jsonText(request.body.value_or(QJsonValue()))));
    } else {
        QVERIFY(request.body.has_value());
        const QJsonValue expected = json(body.constData());
        // Invalid expected text parses to an undefined value, so this check fails clearly instead
        // of comparing against nothing.
        QVERIFY2(expected.isObject(), "expected body is not a JSON object");
        // Both sides go through jsonText, so key order and whitespace in the expected text do not
        // matter.
        QCOMPARE(jsonText(*request.body), jsonText(expected));
    }
}

// Each invite code must end up as one percent-encoded path segment. Slash, "?", "#", "=", space
// and non-ASCII bytes are escaped, and "%" itself becomes %25, so already-encoded text cannot be
// decoded into a slash. Dots mixed with other characters and the marks -_~ stay as they are.
void TestApiCatalogue::pathParametersStayInsideTheirSegment_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "AbC-12_x~y" << "/invites/AbC-12_x~y/join";
    QTest::newRow("slash and query") << "a/../b?c=1#d" << "/invites/a%2F..%2Fb%3Fc%3D1%23d/join";
    QTest::newRow("percent") << "%2F" << "/invites/%252F/join";
    QTest::newRow("dots inside text") << "..a.." << "/invites/..a../join";
    QTest::newRow("space and unicode") << "çay 1" << "/invites/%C3%A7ay%201/join";
}

void TestApiCatalogue::pathParametersStayInsideTheirSegment()
{
    QFETCH(QString, code);
    QFETCH(QString, path);
    RecordingTransport rest;
    QCoro::waitFor(inviteApi::join(rest, code));
    QCOMPARE(rest.requests.first().path, path);
}

void TestApiCatalogue::unaddressableParametersAreNotSent_data()
{
    QTest::addColumn<Call>("call");
    // Each would otherwise reach another endpoint once the path is normalised.
    QTest::newRow("parent invite code") << Call([](RestTransport &r) {
        // The 404 is made up without sending anything. value_or supplies an ApiError with no
        // status when no error is set, so that case fails the comparison instead of reading an
        // empty optional.
        const ApiReply reply = QCoro::waitFor(inviteApi::join(r, ".."));
        QCOMPARE(reply.error.value_or(ApiError{}).status, std::optional<int>(404));
    });
    QTest::newRow("current invite code") << Call([](RestTransport &r) {
        const ApiReply reply = QCoro::waitFor(inviteApi::get(r, "."));
        QCOMPARE(reply.error.value_or(ApiError{}).status, std::optional<int>(404));
    });
    QTest::newRow("empty server id") << Call([](RestTransport &r) {
        const ApiReply reply = QCoro::waitFor(serverApi::getServer(r, ""));
        QCOMPARE(reply.error.value_or(ApiError{}).status, std::optional<int>(404));
    });
    // Calls that discard the reply body return an ApiOutcome, which carries the same 404.
    QTest::newRow("empty message id, discarded reply") << Call([](RestTransport &r) {
        const ApiOutcome outcome = QCoro::waitFor(messageApi::delete_(r, "c1", ""));
        QCOMPARE(outcome.error.value_or(ApiError{}).status, std::optional<int>(404));
    });
}

void TestApiCatalogue::unaddressableParametersAreNotSent()
{
    QFETCH(Call, call);
    RecordingTransport rest;
    call(rest);
    // Each call has already checked its 404, so this only confirms that nothing was sent.
    QVERIFY(rest.requests.isEmpty());
}

void TestApiCatalogue::replyBodiesAndErrorsPassThrough()
{
    RecordingTransport rest;
    const QJsonValue server = json(R"({"id":"s1","name":"Guild","extra":{"kept":true}})");
    rest.replies.insert("/servers/s1", ApiReply::success(server));
    rest.replies.insert("/servers/s2", failure(404));

    // The body comes back unchanged, including the "extra" field the helper does not know about.
    const ApiReply ok = QCoro::waitFor(serverApi::getServer(rest, "s1"));
    QVERIFY(ok.ok());
    QCOMPARE(ok.body, server);

    const ApiReply failed = QCoro::waitFor(serverApi::getServer(rest, "s2"));
    QVERIFY(!failed.ok());
    // The failure keeps both the HTTP status and the code from the error body.
    QCOMPARE(failed.error->status, std::optional<int>(404));
    QCOMPARE(failed.error->code, std::optional<QString>("x.failed"));
}

void TestApiCatalogue::discardingCallsYieldOnlyTheOutcome()
{
    RecordingTransport rest;
    rest.replies.insert("/servers/s1", ApiReply::success(json(R"({"ignored":true})")));
    rest.replies.insert("/friends/requests", failure(409));
    rest.replies.insert("/notifications/read", ApiReply::failure(ApiError::noReply()));

    // A discarding call reports only success, even though the reply had a body.
    QVERIFY(QCoro::waitFor(serverApi::delete_(rest, "s1")).ok());

    const ApiOutcome conflict = QCoro::waitFor(friendsApi::sendRequest(rest, "u1"));
    QVERIFY(!conflict.ok());
    QCOMPARE(conflict.error->status, std::optional<int>(409));

    const ApiOutcome offline = QCoro::waitFor(notificationApi::markAllAsRead(rest));
    QVERIFY(!offline.ok());
    // A noReply error stands for a request that got no answer, which receivedReply() reports as
    // false.
    QVERIFY(!offline.error->receivedReply());
}

void TestApiCatalogue::linkPreviewCarriesItsCancelSignal()
{
    RecordingTransport rest;
    auto cancel = std::make_shared<CancelSignal>();
    QCoro::waitFor(linkPreviewApi::resolve(rest, "https://a.example", cancel));
    // The same shared pointer reaches the request, so cancelling it applies to this request.
    QCOMPARE(rest.requests.first().cancel, cancel);
}

void TestApiCatalogue::notificationLoadsAreConverted()
{
    RecordingTransport rest;
    rest.replies.insert("/notifications",
                        ApiReply::success(json(R"({"notifications":[{"id":"n1","type":"reply_received","body":"b"},
                                                                     "junk"]})")));
    rest.replies.insert("/notifications/unread-count", ApiReply::success(json(R"({"unreadCount":"7"})")));
    rest.replies.insert("/notifications/channel-tag-counts",
                        ApiReply::success(json(R"([{"channelId":"c1","count":2},{"channelId":"c2","count":0}])")));

    const auto notifications = QCoro::waitFor(notificationApi::getNotifications(rest));
    QVERIFY(notifications.ok());
    QCOMPARE(notifications.value.size(), 1);
    // The "reply_received" type becomes "reply", and the body text is exposed as "preview".
    QCOMPARE(notifications.value.first().value("type").toString(), "reply");
    QCOMPARE(notifications.value.first().value("preview").toString(), "b");

    const auto unread = QCoro::waitFor(notificationApi::getUnreadCount(rest));
    QVERIFY(unread.ok());
    // The count "7" arrives as a string and results in 0, so a string is not read as a number.
    QCOMPARE(unread.value, 0);

    const auto tags = QCoro::waitFor(notificationApi::getChannelTagCounts(rest));
    QVERIFY(tags.ok());
    // c2 has a count of 0 and is left out of the result.
    QCOMPARE(tags.value, (ChannelTagCounts{{"c1", 2}}));
}

void TestApiCatalogue::centerIssuesAllThreeLoadsAtOnce()
{
    RecordingTransport rest;
    // Holding the replies lets the test count the requests before any answer arrives.
    rest.hold = true;
    rest.replies.insert("/notifications", ApiReply::success(json(R"([{"id":"n1","type":"user_tagged"}])")));
    rest.replies.insert("/notifications/unread-count", ApiReply::success(json(R"({"unreadCount":3})")));
    // Here the tag counts come as an object mapping channel to count, unlike the array used above;
    // both forms give the same result.
    rest.replies.insert("/notifications/channel-tag-counts", ApiReply::success(json(R"({"c1":1})")));

    auto center = notificationApi::getCenter(rest);
    // All three requests are sent before the center waits for any reply.
    QCOMPARE(rest.requests.size(), 3);
    rest.release();
    const auto snapshot = QCoro::waitFor(center);

    QVERIFY(snapshot.ok());
    QCOMPARE(snapshot.value.notifications.size(), 1);
    // The "user_tagged" type becomes "channelTag".
    QCOMPARE(snapshot.value.notifications.first().value("type").toString(), "channelTag");
    QCOMPARE(snapshot.value.channelTagCounts, (ChannelTagCounts{{"c1", 1}}));
    QCOMPARE(snapshot.value.unreadCount, 3);
}

void TestApiCatalogue::centerFailsWhenAnyLoadFails_data()
{
    QTest::addColumn<QString>("failingPath");
    QTest::newRow("notifications") << "/notifications";
    QTest::newRow("tag counts") << "/notifications/channel-tag-counts";
    QTest::newRow("unread count") << "/notifications/unread-count";
}

void TestApiCatalogue::centerFailsWhenAnyLoadFails()
{
    QFETCH(QString, failingPath);
    RecordingTransport rest;
    // Only one of the three paths fails with 500; the others get the transport's empty success.
    rest.replies.insert(failingPath, failure(500));
    const auto snapshot = QCoro::waitFor(notificationApi::getCenter(rest));
    QVERIFY(!snapshot.ok());
    QCOMPARE(snapshot.error->status, std::optional<int>(500));
    // The center fails with the failing load's status, and all three requests are still sent.
    QCOMPARE(rest.requests.size(), 3);
}

QTEST_GUILESS_MAIN(TestApiCatalogue)
#include "test_api_catalogue.moc"
