#pragma once
#include "client/voice/voice_media_module.h"

namespace mirvane {

// Where the program's voice media module is: next to the program (an absolute path, never
// a library search path). Empty before the application object exists.
QString voiceMediaModulePath();

// Loads the voice media module at `path` once per process (it is never unloaded: its threads
// and objects live until exit) and checks that it was built with this program. Null with
// `error` set when it cannot be used; a failed path is not tried again.
const VoiceMediaModuleEntry *loadVoiceMediaModule(const QString &path, QString *error);

} // namespace mirvane
