#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

namespace mirvane::devservice {

struct Options;

// With --media: picks the port, and generates the key and secret that the media server and
// our own voice token minting share. False with a reason when no port can be had.
bool prepareMediaOptions(Options &options, QString *error);

// The local media server (devservice/media/server.mjs under Node) as a child process. It
// reports joins and leaves back to the service's webhook route; it ends with the service.
class MediaServerProcess : public QObject
{
    Q_OBJECT
public:
    explicit MediaServerProcess(QObject *parent = nullptr);
    ~MediaServerProcess() override;

    // Starts it and waits until it listens; false with a reason on failure.
    bool start(const Options &options, const QString &webhookUrl, QString *error);

private:
    QProcess m_process;
};

} // namespace mirvane::devservice
