/*
 * A test rig that builds the real REST client, hub service and stores from the given session,
 * storage and API base, with HubEvents on top. Tests push an event straight into HubEvents with
 * deliver(), then check three things: the recorded calls on the voice service, the desktop
 * notifications that were offered, and a ChangeCounter that watches every store through
 * watchAll(). The members are built in the order they are declared, not the order of the
 * initializer list. events must stay the last member, because its dependencies and hooks() refer
 * to stores declared above it.
 */
#pragma once
// Real stores, a real hub service and REST client, and HubEvents over them, with a
// recording voice service and a recording desktop-notification offer.
#include "client/api/rest_client.h"
#include "client/app/hub_events.h"
#include "client/app/voice_actions.h"
#include "client/realtime/hub_service.h"
#include "client/session/key_value_storage.h"
#include "client/session/session_tokens.h"
#include "client/state/auth_store.h"
#include "client/state/channel_message_store.h"
#include "client/state/conversation_store.h"
#include "client/state/friends_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/notification_store.h"
#include "client/state/social_navigation_store.h"
#include "client/state/toast_store.h"
#include "client/state/unread_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <memory>
#include <vector>

namespace mirvane::test {

// Records every call; the forced join succeeds unless told otherwise.
class RecordingVoiceActions final : public VoiceActions {
public:
    // One entry per call, in call order, for example "join:c1" or "sync:s1:muted".
    QStringList calls;
    bool joinSucceeds = true;

    QCoro::Task<void> leaveVoiceChannel() override
    {
        calls << QStringLiteral("leave");
        co_return;
    }
    QCoro::Task<bool> joinVoiceChannel(QString channelId) override
    {
        calls << QStringLiteral("join:") + channelId;
        // Tests set joinSucceeds to false to make the forced join fail.
        co_return joinSucceeds;
    }
    QCoro::Task<void> syncServerVoiceMuteState(QString serverId, bool isMuted) override
    {
        calls << QStringLiteral("sync:%1:%2").arg(serverId, isMuted ? QStringLiteral("muted") : QStringLiteral("unmuted"));
        co_return;
    }
    QCoro::Task<void> refreshConversationVoiceParticipants(QString conversationId) override
    {
        calls << QStringLiteral("refresh:") + conversationId;
        co_return;
    }
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList conversationIds) override
    {
        // The ids are joined with commas, so an empty list records just "load:".
        calls << QStringLiteral("load:") + conversationIds.join(u',');
        co_return;
    }
};

// Counts every change signal of a set of objects.
class ChangeCounter {
public:
    void watch(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        // Starting at QObject's own method count skips QObject's signals, such as destroyed and
        // objectNameChanged, so only the signals the subclass declares are spied.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.push_back(std::make_unique<QSignalSpy>(object, method));
        }
    }
    int count() const
    {
        int total = 0;
        // Each spy counts only its own signal, so this is the sum over every signal of every
        // watched object.
        for (const auto &spy : m_spies)
            total += int(spy->count());
        return total;
    }
    // The signals that fired, for failure messages.
    QStringList fired() const
    {
        QStringList names;
        for (const auto &spy : m_spies) {
            if (spy->count() > 0)
                names << QString::fromLatin1(spy->signal());
        }
        return names;
    }

private:
    // QSignalSpy is a QObject and cannot be copied or moved, so each one is held by pointer to let
    // the vector grow.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

struct HubEventsRig {
    HubEventsRig(SessionTokens &session, KeyValueStorage &storage, const QString &apiBase, HubServiceOptions hubOptions = {})
        : rest(session, apiBase),
          hub(session, rest, hubStatus, std::move(hubOptions)),
          auth(session, storage),
          events(HubEventDependencies{session, rest, hub, auth, workspace, unread, channelMessages, conversations,
                                      notifications, friends, voice, toasts, voiceActions, hooks()})
    {
        // The auth store starts from whatever the test put in storage before the rig was built.
        auth.initFromStorage();
        // Every HubConnection passed to this callback gets HubEvents attached, so events reaching
        // the real hub go through the same handlers as deliver().
        hub.setEventHandlers([this](HubConnection &connection) { events.attach(connection); });
    }

    HubEventHooks hooks()
    {
        HubEventHooks hooks;
        hooks.viewed = viewedPlaceFromStores(workspace, navigation, conversations);
        // Each offer is appended to offered in order instead of being shown.
        hooks.offerDesktopNotification = [this](const QJsonObject &item) { offered.append(item); };
        return hooks;
    }

    // Handlers take an argument array, so the single payload is wrapped as its first element.
    void deliver(const QString &event, const QJsonValue &payload) { events.handle(event, QJsonArray{payload}); }

    // Every store the handlers may change, and the toasts.
    void watchAll(ChangeCounter &counter)
    {
        // voiceActions and offered are not QObjects, so they are checked through calls and offered
        // instead.
        for (QObject *store : std::initializer_list<QObject *>{&auth, &workspace, &unread, &channelMessages,
                                                                &conversations, &notifications, &friends, &voice,
                                                                &toasts, &hubStatus, &navigation})
            counter.watch(store);
    }

    RestClient rest;
    HubStatusStore hubStatus;
    HubService hub;
    AuthStore auth;
    WorkspaceStore workspace;
    UnreadStore unread;
    ChannelMessageStore channelMessages;
    ConversationStore conversations;
    NotificationStore notifications;
    FriendsStore friends;
    VoiceStore voice;
    ToastStore toasts;
    SocialNavigationStore navigation;
    RecordingVoiceActions voiceActions;
    // The payloads passed to offerDesktopNotification, in the order they were offered.
    QList<QJsonObject> offered;
    HubEvents events;
};

} // namespace mirvane::test
