#pragma once
#include <QObject>
#include <QStringList>

namespace mirvane {

class HostEventBus;

// The desktop side of deep links: the links the process was started with, and each
// list opened later (forwarded by a second launch) sent as the deep-link event.
class DeepLinkService : public QObject {
    Q_OBJECT
public:
    DeepLinkService(QStringList startLinks, HostEventBus &events, QObject *parent = nullptr);

    QStringList startLinks() const { return m_startLinks; }

    // The arguments after the program name that are deep links.
    static QStringList linksFromArguments(const QStringList &arguments);

    // Links opened before the client UI listens are kept back (it subscribes only after its
    // start) and sent, as one event, by the next releaseHeldLinks(); later ones go at once.
    void holdLinksUntilReleased();
    void releaseHeldLinks();

public slots:
    void linksOpened(const QStringList &links);

private:
    QStringList m_startLinks;
    bool m_holding = false;
    QStringList m_held;
    HostEventBus &m_events;
};

} // namespace mirvane
