/*
 * Keeps the user's chosen presence in memory and, when storage is given, under storageKey. The
 * constructor reads the stored value back once; setPreference writes to storage before updating
 * memory; reset removes the stored entry. Both setters go through assign, which emits
 * preferenceChanged only when the held value actually differs.
 */
#include "client/state/presence_preference_store.h"

#include "client/session/key_value_storage.h"
#include "client/state/presence.h"

namespace mirvane {

PresencePreferenceStore::PresencePreferenceStore(KeyValueStorage *storage, QObject *parent)
    : QObject(parent), m_storage(storage), m_preference(presence::online)
{
    if (!m_storage)
        return;
    const auto stored = m_storage->get(QString::fromLatin1(storageKey));
    if (stored && presence::isPresenceValue(*stored))
        m_preference = *stored;
}

void PresencePreferenceStore::setPreference(const QString &value)
{
    // Only the four values may reach storage and the PATCH that follows.
    if (!presence::isPresenceValue(value))
        return;
    if (m_storage)
        m_storage->set(QString::fromLatin1(storageKey), value);
    assign(value);
}

void PresencePreferenceStore::reset()
{
    if (m_storage)
        m_storage->remove(QString::fromLatin1(storageKey));
    assign(presence::online);
}

void PresencePreferenceStore::assign(const QString &value)
{
    // Setting the same value twice, or resetting while already online, emits nothing.
    if (m_preference == value)
        return;
    m_preference = value;
    emit preferenceChanged();
}

} // namespace mirvane
