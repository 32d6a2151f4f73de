/*
 * Turns startup arguments into start links and sends each later non-empty link list as a deep-link
 * event on the host event bus. While holding is on, lists are buffered, then flushed as one
 * combined event on release.
 */
#include "host/links/deep_link_service.h"

#include "client/app/deep_link.h"
#include "client/host/host_protocol.h"
#include "host/bridge/host_event_bus.h"
#include "host/bridge/host_event_payloads.h"

#include <utility>

namespace mirvane {

DeepLinkService::DeepLinkService(QStringList startLinks, HostEventBus &events, QObject *parent)
    : QObject(parent), m_startLinks(std::move(startLinks)), m_events(events)
{
}

QStringList DeepLinkService::linksFromArguments(const QStringList &arguments)
{
    QStringList links;
    // Index 0 is skipped as the program path. Arguments that pass looksLikeDeepLink are stored
    // trimmed.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (looksLikeDeepLink(arguments.at(i)))
            links.append(arguments.at(i).trimmed());
    }
    return links;
}

void DeepLinkService::holdLinksUntilReleased()
{
    m_holding = true;
}

void DeepLinkService::releaseHeldLinks()
{
    m_holding = false;
    // m_held is emptied before sending and holding is already off. So this list goes straight to
    // the bus, and a second release sends nothing, because linksOpened ignores an empty list.
    const QStringList held = std::exchange(m_held, {});
    linksOpened(held);
}

void DeepLinkService::linksOpened(const QStringList &links)
{
    // An empty list neither adds to the held links nor sends an event.
    if (links.isEmpty())
        return;
    if (m_holding)
        m_held += links;
    else
        m_events.send(QString(hostproto::deepLinkOpenedEvent), deepLinksPayload(links));
}

} // namespace mirvane
