/*
 * Opens the voice media module's audio-device source, or logs the load error and returns null when
 * the module cannot be loaded.
 */
#include "client/voice/module_audio_devices.h"

#include "client/voice/voice_media_loader.h"

#include <QDebug>

namespace mirvane {

std::unique_ptr<AudioDeviceSource> openModuleAudioDeviceSource()
{
    QString error;
    const VoiceMediaModuleEntry *entry = loadVoiceMediaModule(voiceMediaModulePath(), &error);
    if (!entry) {
        qWarning().noquote() << "[voice] the audio devices cannot be listed:" << error;
        return nullptr;
    }
    return entry->openAudioDeviceSource();
}

} // namespace mirvane
