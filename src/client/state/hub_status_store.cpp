/*
 * Tracks the hub connection status, latency and per-scope typing lists for the views, and emits a
 * signal only when a value actually changes. Typing edits build a new map and pass it to
 * replaceTyping, which compares it with the stored one first.
 */
#include "client/state/hub_status_store.h"

#include <QJsonArray>

namespace mirvane {

namespace {

QJsonArray withoutUser(const QJsonArray &entries, const QString &userId)
{
    // Entries that are not objects or lack a userId read as an empty id, so they are kept unless
    // the given userId is itself empty.
    QJsonArray kept;
    for (const QJsonValue &entry : entries) {
        if (entry.toObject().value(QLatin1String("userId")).toString() != userId)
            kept.append(entry);
    }
    return kept;
}

} // namespace

HubStatusStore::HubStatusStore(QObject *parent)
    : QObject(parent)
{
}

QString HubStatusStore::effectivePresence(const QString &preference) const
{
    // Only disconnected and error force offline. Connecting, connected or any other status string
    // passes the preference through.
    if (m_status == QLatin1String(hub_status::disconnected) || m_status == QLatin1String(hub_status::error))
        return QStringLiteral("offline");
    return preference;
}

void HubStatusStore::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void HubStatusStore::setLatency(std::optional<int> latencyMs)
{
    if (m_latencyMs == latencyMs)
        return;
    m_latencyMs = latencyMs;
    emit latencyMsChanged();
}

void HubStatusStore::setTyping(const QString &scopeId, const QJsonObject &entry)
{
    const QString userId = entry.value(QLatin1String("userId")).toString();
    // Dropping the user's old entry before appending keeps one entry per user and moves a user who
    // types again to the end.
    QJsonArray entries = withoutUser(m_typing.value(scopeId).toArray(), userId);
    entries.append(entry);
    QJsonObject typing = m_typing;
    typing.insert(scopeId, entries);
    replaceTyping(std::move(typing));
}

void HubStatusStore::clearTyping(const QString &scopeId, const QString &userId)
{
    const auto it = m_typing.constFind(scopeId);
    if (it == m_typing.constEnd())
        return;
    const QJsonArray entries = it->toArray();
    const QJsonArray kept = withoutUser(entries, userId);
    // If the scope holds no entry of the user, nothing changes and no signal fires.
    if (kept.size() == entries.size())
        return;
    QJsonObject typing = m_typing;
    // An empty scope is dropped so the map does not grow with every channel visited.
    if (kept.isEmpty())
        typing.remove(scopeId);
    else
        typing.insert(scopeId, kept);
    replaceTyping(std::move(typing));
}

void HubStatusStore::reset()
{
    // Status goes back to disconnected and latency to unknown. Typing is replaced only if it holds
    // something.
    setStatus(QString::fromLatin1(hub_status::disconnected));
    setLatency(std::nullopt);
    if (!m_typing.isEmpty())
        replaceTyping({});
}

void HubStatusStore::replaceTyping(QJsonObject typing)
{
    if (m_typing == typing)
        return;
    m_typing = std::move(typing);
    emit typingChanged();
}

} // namespace mirvane
