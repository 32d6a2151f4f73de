#pragma once
#include "client/state/record_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace mirvane {

class AuthStore;
class NotificationStore;
class SocialNavigationStore;
class VoiceStore;
class WorkspacePage;

struct ConversationInboxDependencies {
    WorkspacePage &page;          // the summaries, newest first
    NotificationStore &notifications;
    VoiceStore &voice;
    SocialNavigationStore &navigation;
    AuthStore &auth;
    std::function<QString()> currentUserId;
};

// The inbox of the social home: one entry per conversation shown (filter and search
// applied, newest first) with what its row draws, the pending entry of a contact without
// a conversation, and the header counts.
// Entry: id, type, title, avatarText, timeText, preview, unreadCount, voiceCount.
class ConversationInbox : public QObject {
    Q_OBJECT
    Q_PROPERTY(mirvane::RecordListModel *entries READ entries CONSTANT)
    // "all", "direct" or "group".
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // All conversations, and those with someone in their voice room.
    Q_PROPERTY(int conversationCount READ conversationCount NOTIFY countsChanged)
    Q_PROPERTY(int activeVoiceCount READ activeVoiceCount NOTIFY countsChanged)
    // "", "noConversations" or "noResults".
    Q_PROPERTY(QString emptyState READ emptyState NOTIFY emptyStateChanged)
    // {userId, name, username, avatarUrl, avatarText, sharedServerLabel} while a pending
    // contact is set and no conversation is selected; else null.
    Q_PROPERTY(QVariant pendingEntry READ pendingEntry NOTIFY pendingEntryChanged)
public:
    explicit ConversationInbox(ConversationInboxDependencies dependencies, QObject *parent = nullptr);

    RecordListModel *entries() { return &m_entries; }
    const QList<QJsonObject> &entryList() const { return m_entries.records(); }
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    int conversationCount() const { return m_conversationCount; }
    int activeVoiceCount() const { return m_activeVoiceCount; }
    QString emptyState() const { return m_emptyState; }
    QVariant pendingEntry() const { return m_pendingEntry; }

    // The entry a summary gives (before filtering).
    QJsonObject entryFor(const QJsonObject &summary) const;

signals:
    void filterChanged();
    void searchTextChanged();
    void countsChanged();
    void emptyStateChanged();
    void pendingEntryChanged();

private:
    void rebuild();
    void rebuildPending();
    bool matches(const QJsonObject &entry, const QString &lastContent) const;

    ConversationInboxDependencies m_deps;
    RecordListModel m_entries;
    QString m_filter = QStringLiteral("all");
    QString m_searchText;
    int m_conversationCount = 0;
    int m_activeVoiceCount = 0;
    QString m_emptyState;
    QVariant m_pendingEntry;
};

} // namespace mirvane
