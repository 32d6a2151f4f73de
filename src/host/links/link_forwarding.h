#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace mirvane {

// The links of one forwarded message (a JSON list of texts); anything else gives none.
QStringList linksFromMessage(const QByteArray &message);

// The local socket name the running instance listens on: one per user (inside the
// user's runtime directory when there is one).
QString linkSocketName();

// Hands links to the running instance. True when it took them; false when no
// instance answered (the caller then starts normally). An empty list asks the running
// instance to show its window.
bool forwardLinksToRunningInstance(const QStringList &links, const QString &socketName = linkSocketName(),
                                   int timeoutMs = 3000);

// Whether an instance listens on the socket (a later launch then leaves the running one alone).
bool instanceIsRunning(const QString &socketName = linkSocketName());

// The running instance's end: receives links that later launches forward.
class LinkReceiver : public QObject {
    Q_OBJECT
public:
    // Longest message accepted from one connection; a link list is far shorter.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

    explicit LinkReceiver(QObject *parent = nullptr);
    ~LinkReceiver() override;

    // False when another live instance already listens there (or listening fails).
    bool listen(const QString &socketName = linkSocketName());

signals:
    void linksReceived(const QStringList &links);
    // A later launch without links: the user wants the program, so its window shows.
    void activationRequested();

private:
    void accept();
    QLocalServer *m_server;
};

} // namespace mirvane
