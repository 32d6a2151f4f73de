/*
 * Provides helpers for the global-shortcut tests. run() executes an outside program and counts
 * success only on a normal exit with code 0 within ten seconds; xdotool() and talkOverBus() are
 * built on it. Rig builds the host services around a GlobalShortcutService, then a voice service
 * over a recording transport and scripted media, with the join of channel c1 answered
 * successfully. It puts settings in push-to-talk mode and connects a ShortcutRegistration whose
 * callback logs each key state and forwards it to the voice service. microphoneOn() reads the
 * scripted room's call log.
 */
#pragma once
// The host services as the host assembles them, with a voice service in a scripted room
// behind the push-to-talk registration: what the global-shortcut tests drive.
#include "client/api/recording_transport.h"
#include "client/pushtotalk/shortcut_registration.h"
#include "client/session/key_value_storage.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/voice/scripted_room.h"
#include "client/voice/voice_service.h"
#include "host/bridge/command_bridge.h"
#include "host/bridge/host_event_bus.h"
#include "host/desktop_host_services.h"
#include "host/links/deep_link_service.h"
#include "host/notifications/freedesktop_notification_service.h"
#include "host/shortcuts/global_shortcut_service.h"
#include "host/shortcuts/talk_control_object.h"

#include <QJsonArray>
#include <QProcess>

namespace mirvane::testing {

using namespace mirvane::host;

// Used as the media identity, as the only member of s1 and as the signed-in user's id, so all
// three agree.
inline const QString me = QStringLiteral("u-me");

// A program that cannot start, runs past 10 s, crashes or exits non-zero counts as failure.
inline bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool xdotool(const QStringList &arguments) { return run(QStringLiteral("xdotool"), arguments); }

// The method is called from a separate dbus-send process, so it arrives as from another program.
// method is a bare name such as StartTalking.
inline bool talkOverBus(const char *method)
{
    return run(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                QStringLiteral("--dest=") + QLatin1String(TalkControlObject::serviceName),
                QLatin1String(TalkControlObject::objectPath),
                QStringLiteral("com.pelm.mirvane.PushToTalk.") + QLatin1String(method)});
}

// The host services as the host assembles them, and a voice service in a scripted room in
// push-to-talk mode, with the shortcut registration between them.
struct Rig {
    // Members are constructed in declaration order, and later ones hold references to earlier ones
    // (deepLinks to events, services to the four above it), so this order must be kept.
    HostEventBus events;
    CommandBridge commands;
    DeepLinkService deepLinks{{}, events};
    FreedesktopNotificationService notifications;
    GlobalShortcutService shortcuts;
    // Built without a window; the shortcut service is attached in the constructor body.
    DesktopHostServices services{commands, events, deepLinks, notifications, nullptr};

    RecordingTransport rest;
    VoiceStore voice;
    WorkspaceStore workspace;
    MemoryKeyValueStorage persistent;
    SettingsStore settings{&persistent};
    ToastStore toasts;
    // Kept apart from persistent, so the voice service's run-time storage does not mix with
    // settings.
    MemoryKeyValueStorage runStorage;
    ScriptedMedia media;
    std::unique_ptr<VoiceService> voiceService;
    // Every pressed state the registration reported, in order; one press and release gives {true,
    // false}.
    QList<bool> keyStates;
    // Declared last, so it is destroyed first, before the voice service its callback uses.
    std::unique_ptr<ShortcutRegistration> registration;

    // The options are moved into the shortcut service; the portal tests pass
    // GlobalShortcutService::sessionOptions().
    explicit Rig(GlobalShortcutService::Options options = {}) : shortcuts(std::move(options))
    {
        services.setGlobalShortcuts(&shortcuts);
        media.localIdentity = me;
        // One voice channel c1 in server s1, with the local user as its member, gives
        // joinVoiceChannel("c1") something to find.
        workspace.setChannels(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                                                 {QStringLiteral("type"), QStringLiteral("voice")}}});
        workspace.setMembers(QStringLiteral("s1"), {QJsonObject{{QStringLiteral("userId"), me}}});
        // The canned join reply holds a media URL, a token and an empty participant list.
        rest.replies.insert(QStringLiteral("/channels/c1/voice/join"),
                            ApiReply::success(QJsonObject{{QStringLiteral("url"), QStringLiteral("wss://media.test")},
                                                          {QStringLiteral("token"), QStringLiteral("tok")},
                                                          {QStringLiteral("participants"), QJsonArray{}}}));
        // Created only after the canned reply exists; the last dependency reports the signed-in
        // user as me.
        voiceService = std::make_unique<VoiceService>(VoiceServiceDependencies{
            rest, voice, workspace, settings, toasts, runStorage, media,
            [] { return std::optional<QJsonObject>(QJsonObject{{QStringLiteral("id"), me}}); }});
        settings.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        // The state is recorded before it is passed on, so tests can check both what the
        // registration reported and what the room did.
        registration = std::make_unique<ShortcutRegistration>(&services, settings, [this](bool pressed) {
            keyStates << pressed;
            voiceService->setPushToTalkActive(pressed);
        });
    }
    // The microphone as the room has it: the last on/off the voice service applied.
    bool microphoneOn() const
    {
        // With no room yet (not joined), the log is empty and reads as off.
        const QStringList calls = media.room ? media.room->calls : QStringList();
        // The log is walked from the end, so only the latest mic on/off counts and other calls are
        // skipped; for example ["mic off", "mic on", "x"] gives true.
        for (qsizetype i = calls.size() - 1; i >= 0; --i) {
            if (calls.at(i) == QLatin1String("mic on"))
                return true;
            if (calls.at(i) == QLatin1String("mic off"))
                return false;
        }
        // A log with neither entry counts as off.
        return false;
    }
};

} // namespace mirvane::testing
