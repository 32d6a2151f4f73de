#pragma once
#include "client/state/store_types.h"

#include <QObject>
#include <QStringList>

namespace mirvane {

// Per text channel: the unread count and the first-unread and last-read markers,
// plus which channel the message list shows and whether it is at the bottom.
class UnreadStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::CountMap counts READ counts NOTIFY countsChanged)
    Q_PROPERTY(mirvane::TextMap firstUnreadAt READ firstUnreadAt NOTIFY firstUnreadAtChanged)
    Q_PROPERTY(mirvane::TextMap firstUnreadMessageId READ firstUnreadMessageId NOTIFY firstUnreadMessageIdChanged)
    Q_PROPERTY(mirvane::TextMap lastReadAt READ lastReadAt NOTIFY lastReadAtChanged)
    Q_PROPERTY(mirvane::TextMap lastReadMessageId READ lastReadMessageId NOTIFY lastReadMessageIdChanged)
    Q_PROPERTY(QString viewportChannelId READ viewportChannelId NOTIFY viewportChannelIdChanged)
    Q_PROPERTY(bool viewportAtBottom READ viewportAtBottom NOTIFY viewportAtBottomChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countsChanged)
public:
    explicit UnreadStore(QObject *parent = nullptr);

    const CountMap &counts() const { return m_counts; }
    const TextMap &firstUnreadAt() const { return m_firstUnreadAt; }
    const TextMap &firstUnreadMessageId() const { return m_firstUnreadMessageId; }
    const TextMap &lastReadAt() const { return m_lastReadAt; }
    const TextMap &lastReadMessageId() const { return m_lastReadMessageId; }
    QString viewportChannelId() const { return m_viewportChannelId; }
    bool viewportAtBottom() const { return m_viewportAtBottom; }
    // The sum of all counts, each at least 0 (the home badge adds the notification count).
    int totalCount() const;

    // For each channel: its Read state from the list (by `channelId`), or none.
    void setServerSnapshots(const QStringList &textChannelIds, const RecordList &readStates);
    Q_INVOKABLE void applySnapshot(const QJsonObject &readState);
    Q_INVOKABLE void incrementFromMessage(const QString &channelId, const QString &messageId,
                                          const QString &createdAt);
    Q_INVOKABLE void clearCount(const QString &channelId);
    Q_INVOKABLE void setViewportState(const QString &channelId, bool atBottom);
    Q_INVOKABLE void reset();

signals:
    void countsChanged();
    void firstUnreadAtChanged();
    void firstUnreadMessageIdChanged();
    void lastReadAtChanged();
    void lastReadMessageIdChanged();
    void viewportChannelIdChanged();
    void viewportAtBottomChanged();

private:
    // Applies a Read state (or none when null) to copies of the maps, then stores
    // and announces those that changed.
    void apply(const QList<std::pair<QString, const QJsonObject *>> &states);

    CountMap m_counts;
    TextMap m_firstUnreadAt;
    TextMap m_firstUnreadMessageId;
    TextMap m_lastReadAt;
    TextMap m_lastReadMessageId;
    QString m_viewportChannelId;
    bool m_viewportAtBottom = false;
};

} // namespace mirvane
