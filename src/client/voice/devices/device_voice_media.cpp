/*
 * Provides the program's voice media on the media library: rooms, the microphone with echo
 * cancellation and noise suppression, playback of the remote mix and the session sounds. Every
 * room and AudioPlayback share one RemoteAudioMixer, and playback runs while at least one room
 * exists. Setting changes arrive through settingChanged. Device plug events are watched from the
 * first createRoom on. Both restart playback on the chosen output or move the live microphone to
 * the chosen input. The echo canceller, once made, goes to playback and to each new microphone
 * capture.
 */
#include "client/voice/devices/device_voice_media.h"

#include "client/voice/audio/denoise_state.h"
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/devices/audio_playback.h"
#include "client/voice/devices/microphone_capture.h"
#include "client/voice/devices/system_audio_capture.h"
#include "client/voice/devices/voice_sounds.h"
#include "client/voice/ffi/ffi_echo_canceller.h"
#include "client/voice/ffi/ffi_library.h"
#include "client/voice/ffi/ffi_room.h"
#include "client/voice/offline_media_room.h"

#include <QDebug>
#include <QMediaDevices>

namespace mirvane {

namespace {

QAudioDevice inputDevice(const QString &deviceId)
{
    if (!deviceId.isEmpty()) {
        for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
            if (QString::fromUtf8(device.id()) == deviceId)
                return device;
        }
    }
    return QMediaDevices::defaultAudioInput();
}

// As for inputs, an empty or unmatched id plays on the system default output.
QAudioDevice outputDevice(const QString &deviceId)
{
    if (!deviceId.isEmpty()) {
        for (const QAudioDevice &device : QMediaDevices::audioOutputs()) {
            if (QString::fromUtf8(device.id()) == deviceId)
                return device;
        }
    }
    return QMediaDevices::defaultAudioOutput();
}

} // namespace

DeviceVoiceMedia::DeviceVoiceMedia(const VoiceDeviceSettings &settings)
    : m_settings(settings), m_mixer(std::make_unique<RemoteAudioMixer>()),
      m_playback(std::make_unique<AudioPlayback>(*m_mixer)), m_sounds(std::make_unique<VoiceSounds>()),
      m_gain(std::make_shared<std::atomic<float>>(1.0f))
{
    applyInputGain();
    applyOutputVolume();
}

// Input gain 0..200 % is applied to every captured block before the pipeline; the output
// volume 0..100 % to the remote mix.
void DeviceVoiceMedia::applyInputGain() { m_gain->store(float(m_settings.inputGain() / 100.0)); }

// A setting of 80 makes the mix volume 0.8.
void DeviceVoiceMedia::applyOutputVolume() { m_mixer->setOutputVolume(float(m_settings.outputVolume() / 100.0)); }

void DeviceVoiceMedia::settingChanged(Setting setting)
{
    switch (setting) {
    case Setting::InputGain:
        applyInputGain();
        break;
    case Setting::OutputVolume:
        applyOutputVolume();
        break;
    case Setting::OutputDevice:
        followOutputDevice();
        break;
    case Setting::MicDevice:
        followInputDevice();
        break;
    }
}

void DeviceVoiceMedia::watchDevices()
{
    // Watching the devices connects to the sound server, which costs start-up time and
    // memory; it waits until a room or the microphone is first wanted.
    if (m_devicesWatched)
        return;
    m_devicesWatched = true;
    // m_sounds is parent and context, so the watcher and its connections end with it.
    QObject *context = m_sounds.get();
    // A device plugged in or out: the default may have moved, or the chosen one come back.
    auto *devices = new QMediaDevices(context);
    QObject::connect(devices, &QMediaDevices::audioOutputsChanged, context, [this] { followOutputDevice(); });
    QObject::connect(devices, &QMediaDevices::audioInputsChanged, context, [this] { followInputDevice(); });
}

DeviceVoiceMedia::~DeviceVoiceMedia() = default;

std::unique_ptr<MediaRoom> DeviceVoiceMedia::createRoom()
{
    watchDevices();
    QString error;
    std::unique_ptr<MediaRoom> room = createFfiRoom(*m_mixer, &error);
    if (!room)
        return std::make_unique<OfflineMediaRoom>(QStringLiteral("the media connection is not available: %1").arg(error));
    // createFfiRoom makes only FfiRooms.
    static_cast<FfiRoom *>(room.get())->setSystemAudioSource(&openSystemAudio);
    // Made once, on a room that succeeds. A failed attempt leaves m_echo null and the next room
    // tries again; playback is given the result even when it is null.
    if (!m_echo) {
        QString echoError;
        if (FfiLibrary *library = FfiLibrary::instance())
            m_echo = FfiEchoCanceller::create(*library, &echoError);
        if (!m_echo)
            qWarning().noquote() << "[voice] echo cancellation unavailable:" << echoError;
        m_playback->setEchoCanceller(m_echo);
    }
    // Remote audio plays while a room exists.
    if (m_rooms++ == 0)
        m_playback->start(outputDevice(m_settings.outputDeviceId()));
    // Each destroyed room lowers the count, and the last one stops playback. With m_sounds as the
    // context, this is dropped once m_sounds is gone.
    QObject::connect(room.get(), &QObject::destroyed, m_sounds.get(), [this] {
        if (--m_rooms == 0)
            m_playback->stop();
    });
    return room;
}

void DeviceVoiceMedia::followOutputDevice()
{
    // Without a room playback is off, and the next createRoom opens the current choice anyway.
    if (m_rooms > 0)
        m_playback->start(outputDevice(m_settings.outputDeviceId()));
}

void DeviceVoiceMedia::followInputDevice()
{
    // Held weakly, so a microphone the session has released is not kept alive; a gone or stopped
    // capture is left alone.
    const std::shared_ptr<MicrophoneCapture> capture = m_capture.lock();
    if (!capture || capture->stopped())
        return;
    // On failure switchDevice has gone back to the earlier device, so the capture keeps running.
    const QString error = capture->switchDevice(inputDevice(m_settings.micDeviceId()));
    if (!error.isEmpty())
        qWarning().noquote() << "[voice] the microphone stays on its device:" << error;
}

QCoro::Task<LocalAudioTrackPtr> DeviceVoiceMedia::createMicrophoneTrack(QString deviceId, QString *error)
{
    auto capture = std::make_shared<MicrophoneCapture>(inputDevice(deviceId), m_gain);
    // Set before start so the first captured block already meets echo cancellation; a null m_echo
    // means none.
    capture->setEchoCanceller(m_echo);
    const QString failure = capture->start();
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        co_return LocalAudioTrackPtr{};
    }
    // Only a capture that opened is moved on input device changes.
    m_capture = capture;
    co_return std::make_shared<MicrophoneTrack>(capture);
}

LocalAudioTrackPtr DeviceVoiceMedia::startNoiseSuppression(LocalAudioTrackPtr raw)
{
    stopNoiseSuppression();
    auto *microphone = dynamic_cast<MicrophoneTrack *>(raw.get());
    if (!microphone)
        return raw;
    try {
        microphone->capture()->startSuppression();
    } catch (const DenoiseError &error) {
        qWarning().noquote() << "[voice] noise suppression unavailable, the raw microphone is used:" << error.what();
        return raw;
    }
    m_chain = std::make_shared<SuppressedMicrophoneTrack>(microphone->capture());
    return m_chain;
}

void DeviceVoiceMedia::stopNoiseSuppression()
{
    if (m_chain)
        m_chain->stop();
    m_chain.reset();
}

void DeviceVoiceMedia::play(Sound sound)
{
    m_sounds->play(QUrl(sound == Sound::Join ? QStringLiteral("qrc:/sounds/voice/join.wav")
                                             : QStringLiteral("qrc:/sounds/voice/out.wav")));
}

} // namespace mirvane
