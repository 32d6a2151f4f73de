/*
 * Provides the voice media for builds without a room library: rooms always come from
 * OfflineMediaRoom, so every join fails at its connect step. The microphone, noise suppression and
 * session sounds still work locally. A shared atomic gain follows the settings and is handed to
 * each MicrophoneCapture, which reads it on its audio thread. startNoiseSuppression wraps the same
 * capture in a SuppressedMicrophoneTrack and keeps it in m_chain until stopNoiseSuppression or the
 * next start.
 */
#include "client/voice/device_voice_media.h"

#include "client/state/settings_store.h"
#include "client/voice/audio/denoise_state.h"
#include "client/voice/microphone_capture.h"
#include "client/voice/voice_sounds.h"

#include <QDebug>
#include <QMediaDevices>

namespace mirvane {

namespace {

// A room for builds without the media library: every join ends at the connect step.
class OfflineMediaRoom final : public MediaRoom {
public:
    // Both arguments are ignored; the returned text is the join's error.
    QCoro::Task<QString> connectTo(QString, QString) override
    {
        co_return QStringLiteral("the media connection is not available in this build");
    }
    void disconnectFrom() override {}
    RoomParticipant localParticipant() const override { return {}; }
    QList<RoomParticipant> remoteParticipants() const override { return {}; }
    QCoro::Task<QString> publishMicrophone(LocalAudioTrackPtr) override { co_return QStringLiteral("not connected"); }
    QCoro::Task<QString> replaceMicrophone(LocalAudioTrackPtr) override { co_return QStringLiteral("not connected"); }
    QCoro::Task<QString> setMicrophoneEnabled(bool) override { co_return QStringLiteral("not connected"); }
    void unpublishMicrophone() override {}
    void attachAudio(const QString &, TrackSource) override {}
    void detachAudio(const QString &, TrackSource) override {}
    void setVolume(const QString &, TrackSource, double) override {}
};

// An empty id, or one that no current input matches, falls back to the system default input, which
// is a null device when the system has none.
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

} // namespace

DeviceVoiceMedia::DeviceVoiceMedia(SettingsStore &settings)
    : m_settings(settings), m_sounds(std::make_unique<VoiceSounds>()),
      m_gain(std::make_shared<std::atomic<float>>(1.0f))
{
    // Input gain 0..200 % is applied to every captured block before the pipeline.
    const auto applyGain = [this] { m_gain->store(float(m_settings.inputGain() / 100.0)); };
    applyGain();
    // With m_sounds as the context, the connection ends when m_sounds is destroyed; a setting of
    // 150 stores 1.5.
    QObject::connect(&m_settings, &SettingsStore::inputGainChanged, m_sounds.get(), applyGain);
}

DeviceVoiceMedia::~DeviceVoiceMedia() = default;

std::unique_ptr<MediaRoom> DeviceVoiceMedia::createRoom() { return std::make_unique<OfflineMediaRoom>(); }

// On a failed start the error is written only when a pointer was passed, and a null track is
// returned; the failed capture goes with its last reference.
QCoro::Task<LocalAudioTrackPtr> DeviceVoiceMedia::createMicrophoneTrack(QString deviceId, QString *error)
{
    auto capture = std::make_shared<MicrophoneCapture>(inputDevice(deviceId), m_gain);
    const QString failure = capture->start();
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        co_return LocalAudioTrackPtr{};
    }
    co_return std::make_shared<MicrophoneTrack>(capture);
}

LocalAudioTrackPtr DeviceVoiceMedia::startNoiseSuppression(LocalAudioTrackPtr raw)
{
    // Any earlier suppressed track is stopped first, so at most one chain is kept. A track that is
    // not a MicrophoneTrack is returned unchanged, and so is the raw track when setup throws
    // DenoiseError.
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
