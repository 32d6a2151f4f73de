#pragma once
#include <QHash>
#include <QStringView>

namespace mirvane {

// The ids of one message list as digests with a count each: a few bytes per message
// where a set of the id strings would hold a second copy of every id. A digest only
// says that an id may be listed; the list itself is read to be sure.
class MessageIdIndex {
public:
    bool mayContain(QStringView id) const { return m_counts.contains(digest(id)); }
    void insert(QStringView id) { ++m_counts[digest(id)]; }
    void remove(QStringView id)
    {
        const auto it = m_counts.find(digest(id));
        if (it != m_counts.end() && --it.value() == 0)
            m_counts.erase(it);
    }
    void reserve(qsizetype size) { m_counts.reserve(size); }

private:
    static size_t digest(QStringView id) { return qHash(id, size_t(0x9e3779b97f4a7c15ULL)); }

    QHash<size_t, quint32> m_counts;
};

} // namespace mirvane
