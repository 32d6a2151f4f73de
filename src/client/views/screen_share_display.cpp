/*
 * Builds the one QVariantMap that the screen share views bind to, from the voice session, the open
 * workspace and the local settings. It finds the user's own share and the selected active share.
 * It derives the texts as translation keys from the share state and the preferences, and decides
 * whether the share belongs in the centre. Each call builds the map again and keeps no state.
 */
#include "client/views/screen_share_display.h"

#include "client/api/json_read.h"
#include "client/state/settings_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/voice/media_room_cast.h"
#include "client/voice/screen_share_options.h"
#include "client/voice/voice_session_rules.h"

#include <QJsonArray>

namespace mirvane {

namespace {

// Copies only the entry fields the views read; the share's label is not among them.
QVariantMap entryMap(const ScreenShareEntry &entry)
{
    return {{QStringLiteral("userId"), entry.userId},
            {QStringLiteral("displayName"), entry.displayName},
            {QStringLiteral("surfaceLabel"), entry.surfaceLabel},
            {QStringLiteral("isLocal"), entry.isLocal},
            {QStringLiteral("hasVideoTrack"), entry.hasVideoTrack},
            {QStringLiteral("hasAudioTrack"), entry.hasAudioTrack}};
}

// The session's channel name as the open server lists it.
QString channelNameInOpenServer(const WorkspaceStore &workspace, const QString &channelId)
{
    // Only the active server's channel list is searched, so a channel of another server gives an
    // empty name.
    for (const QJsonObject &channel : workspace.channels().value(workspace.activeServerId())) {
        if (json::text(channel, u"id") == channelId)
            return json::text(channel, u"name");
    }
    return {};
}

// The per-server setting holds a JSON array of user IDs. A server missing from it gives an empty
// array, so the result is false.
bool locallyMuted(const SettingsStore &settings, const QString &serverId, const QString &userId)
{
    return settings.localMutedUsersByServer().value(serverId).toArray().contains(QJsonValue(userId));
}

} // namespace

QVariantMap screenShareDisplay(const VoiceStore &voice, const WorkspaceStore &workspace, const SettingsStore &settings)
{
    // Only a channel-scoped session has a channel. In any other scope the channel ID stays empty,
    // and hasChannel is false.
    const bool channelScope = voice.activeScope() == QLatin1String("channel");
    const QString channelId = channelScope ? voice.activeChannelId() : QString();
    const bool hasChannel = !channelId.isEmpty();
    const auto *room = asMediaRoom(voice.room());
    // False when the session has no media room.
    const bool captureAvailable = room && room->canCaptureDisplay();
    const ScreenSharePreferences &preferences = voice.screenSharePreferences();

    const ScreenShareEntry *own = nullptr;
    const ScreenShareEntry *active = nullptr;
    // own is the first local entry. active is the last entry whose user matches the selected ID,
    // and stays null while that ID is empty.
    for (const ScreenShareEntry &entry : voice.screenShares()) {
        if (entry.isLocal && !own)
            own = &entry;
        if (!voice.activeScreenShareUserId().isEmpty() && entry.userId == voice.activeScreenShareUserId())
            active = &entry;
    }
    const bool sharing = own != nullptr;
    const QString channelName = hasChannel ? channelNameInOpenServer(workspace, channelId) : QString();

    // While sharing, the key tells what the live share carries: audio on it, audio asked for but
    // absent, or audio off. Before sharing, it tells what starting would do with audio.
    QString audioKey;
    if (sharing)
        audioKey = own->hasAudioTrack ? QStringLiteral("screenShare.modal.audioLiveActive")
                   : preferences.includeAudio ? QStringLiteral("screenShare.modal.audioRequestedMissing")
                                              : QStringLiteral("screenShare.modal.audioOff");
    else
        audioKey = preferences.includeAudio ? QStringLiteral("screenShare.modal.audioWillRequest")
                                            : QStringLiteral("screenShare.modal.audioVideoOnly");

    // The user panel's titles are the same Turkish texts in both languages.
    const QString panelTitle = sharing ? QStringLiteral("Yayın ayarlarını aç")
                               : voice.canShareScreen() ? QStringLiteral("Ekran paylaşımı başlat")
                                                        : QStringLiteral("Bu kanalda yayın açma iznin yok");

    // The server ID is empty without a channel, which makes showInCentre false.
    const QString serverId = hasChannel ? voicerules::serverOfChannel(workspace, channelId) : QString();
    // The hint stays empty with no active share, or when a remote share has no audio track.
    QString hintKey;
    // The user's own share gets the controls hint whatever its audio.
    if (active && active->isLocal)
        hintKey = QStringLiteral("voice.screenShareView.localControlsHint");
    else if (active && active->hasAudioTrack)
        hintKey = locallyMuted(settings, serverId, active->userId) ? QStringLiteral("voice.screenShareView.remoteAudioMuted")
                                                                  : QStringLiteral("voice.screenShareView.remoteAudioPlaying");

    // canStart needs a channel, display capture in the room, the permission to share and no start
    // already under way. In a channel with the permission but while a start is running, it is
    // false. noPermission is true only inside a channel, so with no channel the views show the
    // no-channel status instead.
    return {
        {QStringLiteral("sharing"), sharing},
        {QStringLiteral("starting"), voice.screenShareStarting()},
        {QStringLiteral("channelScope"), channelScope},
        {QStringLiteral("hasChannel"), hasChannel},
        {QStringLiteral("canShare"), voice.canShareScreen()},
        {QStringLiteral("captureAvailable"), captureAvailable},
        {QStringLiteral("canStart"), hasChannel && captureAvailable && voice.canShareScreen() && !voice.screenShareStarting()},
        {QStringLiteral("channelName"), channelName},
        {QStringLiteral("statusKey"), hasChannel ? QStringLiteral("screenShare.modal.connectedTo") : QStringLiteral("screenShare.modal.noChannel")},
        {QStringLiteral("noPermission"), hasChannel && !voice.canShareScreen()},
        {QStringLiteral("streamTitle"), sharing ? own->label : QString()},
        {QStringLiteral("visibilityKey"), sharing ? QStringLiteral("screenShare.modal.streamVisible")
                                          : hasChannel ? QStringLiteral("screenShare.modal.streamSwitchesView")
                                                       : QStringLiteral("screenShare.modal.streamVoiceOnly")},
        {QStringLiteral("surfaceLabel"), sharing ? own->surfaceLabel : QString()},
        {QStringLiteral("profile"), screenshare::profileText(preferences)},
        {QStringLiteral("resolution"), preferences.resolution},
        {QStringLiteral("frameRate"), preferences.frameRate},
        {QStringLiteral("includeAudio"), preferences.includeAudio},
        {QStringLiteral("audioKey"), audioKey},
        {QStringLiteral("panelTitle"), panelTitle},
        {QStringLiteral("active"), active ? entryMap(*active) : QVariantMap()},
        // The share fills the centre only while the session's channel is in the open server.
        {QStringLiteral("showInCentre"), active && !serverId.isEmpty() && serverId == workspace.activeServerId()},
        {QStringLiteral("peopleCount"), voice.participants().size()},
        {QStringLiteral("hintKey"), hintKey},
    };
}

} // namespace mirvane
