/*
 * Opens the default output's monitor as a captured input: it looks the monitor up among the audio
 * inputs, starts a microphone-style capture on it and wraps that capture in a track.
 */
#include "client/voice/devices/system_audio_capture.h"

#include "client/voice/devices/microphone_capture.h"

#include <QDebug>
#include <QMediaDevices>

namespace mirvane {

LocalAudioTrackPtr openSystemAudio()
{
    // PulseAudio (and PipeWire's PulseAudio server) names a sink's monitor "<sink>.monitor".
    const QByteArray monitorId = QMediaDevices::defaultAudioOutput().id() + QByteArrayLiteral(".monitor");
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        // Only an exact id match counts; if none matches, the loop ends and null is returned.
        if (device.id() != monitorId)
            continue;
        auto capture = std::make_shared<MicrophoneCapture>(device, std::make_shared<std::atomic<float>>(1.0f));
        const QString error = capture->start();
        if (!error.isEmpty()) {
            qWarning().noquote() << "[voice] system audio cannot be captured:" << error;
            return {};
        }
        return std::make_shared<MicrophoneTrack>(capture);
    }
    return {};
}

} // namespace mirvane
