#pragma once
#include "client/voice/media_room.h"

namespace mirvane {

// System audio for a screen share: the sound server's monitor of the default output,
// captured like a microphone (48 kHz mono, no gain, no processing). Null when the
// platform offers no such monitor or it cannot be opened.
LocalAudioTrackPtr openSystemAudio();

} // namespace mirvane
