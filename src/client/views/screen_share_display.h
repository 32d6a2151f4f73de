#pragma once
#include <QVariantMap>

namespace mirvane {

class SettingsStore;
class VoiceStore;
class WorkspaceStore;

// What the share view, the stream settings dialog and the user panel's share buttons
// show, from the voice session: texts as translation keys (with their parameters) so
// the views follow the language.
//   sharing, starting, hasChannel, canShare, captureAvailable, canStart, channelName,
//   statusKey, noPermission, streamTitle (own share's label, else empty), visibilityKey,
//   surfaceLabel, profile ("1080p • 30 FPS"), resolution, frameRate, includeAudio, audioKey, panelTitle, channelScope,
//   active {userId, displayName, surfaceLabel, isLocal, hasVideoTrack, hasAudioTrack}
//   (empty without an active share), showInCentre, peopleCount, hintKey.
QVariantMap screenShareDisplay(const VoiceStore &voice, const WorkspaceStore &workspace, const SettingsStore &settings);

} // namespace mirvane
