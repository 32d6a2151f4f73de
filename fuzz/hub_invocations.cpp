// Hub invocations as the client receives them: records through the protocol reader, then
// every invocation to the event handlers over real stores with a small workspace loaded.
// Requests the handlers start go to an address with an unknown scheme and fail at once.
#include "client/app/hub_events.h"
#include "client/realtime/hub_protocol.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "fuzz_support.h"
#include "support/test_tokens.h"
#include "client/app/hub_events_rig.h"

#include <memory>

using namespace mirvane;

MIRVANE_FUZZ_INITIALISE()

namespace {

const QString apiBase = QStringLiteral("mirvane-fuzz://offline/api");
const QString me = QStringLiteral("6f1c2e0a-1b2c-4d5e-8f90-0123456789ab"); // the user of makeAuthReply

QJsonObject member(const QString &userId, const QString &name)
{
    return QJsonObject{{"userId", userId}, {"displayName", name}, {"status", "online"}, {"roleIds", QJsonArray{"r1"}}};
}

QJsonObject channel(const QString &id, const QString &serverId, const QString &type)
{
    return QJsonObject{{"id", id}, {"serverId", serverId}, {"type", type}, {"name", id}};
}

struct World {
    MemoryKeyValueStorage secrets;
    MemoryKeyValueStorage storage;
    MemoryKeyValueStorage perRun;
    SessionTokens session{secrets, storage, perRun, apiBase};
    std::unique_ptr<test::HubEventsRig> rig;

    World()
    {
        session.storeSession(test::makeAuthReply(test::jwtExpiringIn(86400, me), QStringLiteral("refresh-1")));
        rig = std::make_unique<test::HubEventsRig>(session, storage, apiBase);
        WorkspaceStore &ws = rig->workspace;
        ws.setServers({QJsonObject{{"id", "s1"}, {"name", "One"}, {"ownerId", me}}, QJsonObject{{"id", "s2"}, {"name", "Two"}}});
        ws.setChannels("s1", {channel("t1", "s1", "text"), channel("v1", "s1", "voice")});
        ws.setChannels("s2", {channel("t2", "s2", "text")});
        ws.setRoles("s1", {QJsonObject{{"id", "r1"}, {"name", "Crew"}, {"position", 1}, {"hoist", true}}});
        ws.setMembers("s1", {member(me, "Me"), member("u2", "Bea")});
        ws.setMembers("s2", {member(me, "Me"), member("u2", "Bea")});
        ws.setActiveServer("s1");
        ws.setActiveTextChannel("t1");
        rig->conversations.setConversationSummaries(
            {QJsonObject{{"id", "c1"}, {"memberIds", QJsonArray{me, "u2"}}, {"otherUser", QJsonObject{{"userId", "u2"}}}}});
        rig->friends.applyOverview(QJsonObject{{"friends", QJsonArray{member("u2", "Bea")}},
                                               {"incomingRequests", QJsonArray{}},
                                               {"outgoingRequests", QJsonArray{}},
                                               {"blockedUsers", QJsonArray{}},
                                               {"blockedByUsers", QJsonArray{}}});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fresh world per input, so a kept input replays alone.
    auto world = std::make_unique<World>();
    hub::RecordReader reader;
    reader.append(mirvane::fuzz::bytes(data, size));
    while (const auto record = reader.next()) {
        const auto message = hub::parseMessage(*record);
        if (message && message->type == hub::InvocationMessage)
            world->rig->events.handle(hub::target(message->record), hub::arguments(message->record));
    }
    // Let started reloads and calls fail and finish while their stores still exist.
    mirvane::fuzz::drainEvents();
    world.reset();
    mirvane::fuzz::drainEvents(2);
    return 0;
}
