#pragma once
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include <QCoroTask>

namespace mirvane {

class RestTransport;
class UnreadStore;

// Tells the service how far the user has read one channel: one request per newest
// message id, never the same id twice at once, and only when it differs from the id the
// service last confirmed. Answers become unread-store snapshots; errors are ignored (the
// next check at the bottom retries).
class ReadPositionReporter : public QObject {
    Q_OBJECT
public:
    struct View {
        std::function<bool()> atBottom;
        std::function<QString()> newestMessageId;
    };

    ReadPositionReporter(RestTransport &rest, UnreadStore &unread, View view, QObject *parent = nullptr);

    // A newly shown channel; `confirmedId` is the last read id the unread store knows.
    void start(const QString &channelId, const QString &confirmedId);
    void stop();

    // The view is at the bottom: sends the newest id unless confirmed or in flight.
    void check();

    QString confirmedId() const { return m_confirmedId; }
    bool inFlight(const QString &messageId) const { return m_inFlight.contains(messageId); }

private:
    QCoro::Task<void> send(QString channelId, QString messageId);

    RestTransport &m_rest;
    UnreadStore &m_unread;
    View m_view;
    QString m_channelId;
    QString m_confirmedId;
    QSet<QString> m_inFlight;
    quint64 m_generation = 0;
};

} // namespace mirvane
