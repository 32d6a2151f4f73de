#pragma once
#include <QAudioDevice>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;
class QTimer;

namespace mirvane {

class EchoCanceller;
class RemoteAudioMixer;
class MixerOutput;

// Plays the remote mix on an output device, on an audio thread of its own that mixes as the
// device has room and never waits on the client thread. What it plays is also the echo
// canceller's reverse stream, in 10 ms frames.
class AudioPlayback : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayback(RemoteAudioMixer &mixer);
    ~AudioPlayback() override;

    // Starts on `device` (null: the system default), or moves there while playing.
    void start(const QAudioDevice &device);
    void stop();
    bool playing() const { return m_sink != nullptr; }
    void setEchoCanceller(std::shared_ptr<EchoCanceller> canceller);

private:
    void open(const QAudioDevice &device); // on m_thread
    void close();                          // on m_thread
    void feed();                           // on m_thread
    void onThread(const std::function<void()> &work);

    RemoteAudioMixer &m_mixer;
    QThread m_thread;
    QAudioSink *m_sink = nullptr;     // lives on m_thread
    MixerOutput *m_output = nullptr;  // lives on m_thread
    QIODevice *m_device = nullptr;    // the sink's, lives on m_thread
    QTimer *m_feeder = nullptr;       // lives on m_thread
    std::shared_ptr<EchoCanceller> m_echo;
};

} // namespace mirvane
