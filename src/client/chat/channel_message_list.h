#pragma once
#include "client/composer/mention_editor.h"
#include "client/state/message_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include <QCoroTask>

namespace mirvane {

class ChannelMessageStore;
class ReadPositionReporter;
class RestTransport;
class UnreadStore;
class WorkspaceStore;

struct ChannelMessageListDependencies {
    RestTransport &rest;
    ChannelMessageStore &messages;
    UnreadStore &unread;
    WorkspaceStore &workspace;
    std::function<QString()> currentUserId;
    // The hub's channel group, for as long as the list shows the channel.
    std::function<void(const QString &channelId)> joinChannel;
    std::function<void(const QString &channelId)> leaveChannel;
};

// The message list of the chat panel for one text channel at a time: the initial load
// (newest page, or the context around a jump target), older pages, the read position,
// the jump highlight and the rows' marks. The view reports where it is scrolled
// (reportScroll) and follows the scroll requests; everything else is decided here.
class ChannelMessageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(mirvane::MessageListModel *model READ model CONSTANT)
    // The inline edit of an own message: the composer's mention editor (labels, "@"
    // suggestions, tokens on save).
    Q_PROPERTY(mirvane::MentionEditor *editText READ editText CONSTANT)
    Q_PROPERTY(QString loadMode READ loadMode NOTIFY loadModeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY showsEmptyStateChanged)
    Q_PROPERTY(bool atBottom READ atBottom NOTIFY atBottomChanged)
    Q_PROPERTY(bool mayManageMessages READ mayManageMessages NOTIFY permissionsChanged)
    Q_PROPERTY(bool mayAddReactions READ mayAddReactions NOTIFY permissionsChanged)
    Q_PROPERTY(bool mayManageReactions READ mayManageReactions NOTIFY permissionsChanged)
    // The active server's full member list, for the header's chip.
    Q_PROPERTY(int memberCount READ memberCount NOTIFY memberCountChanged)
public:
    static constexpr int pageSize = 50;
    static constexpr int jumpContext = 25;
    static constexpr int highlightMs = 2600;

    explicit ChannelMessageList(ChannelMessageListDependencies dependencies, QObject *parent = nullptr);
    ~ChannelMessageList() override;

    QString channelId() const { return m_channelId; }
    // Shows another channel (empty: none): leaves the old channel's group, joins the new
    // one, clears its unread count and starts its initial load.
    void setChannelId(const QString &channelId);
    MessageListModel *model() const { return m_model.get(); }
    MentionEditor *editText() const { return m_editText.get(); }
    QString loadMode() const { return m_jumpMode ? QStringLiteral("jump") : QStringLiteral("normal"); }
    bool loading() const;
    bool hasMore() const;
    bool showsEmptyState() const;
    bool atBottom() const { return m_atBottom; }
    bool mayManageMessages() const;
    bool mayAddReactions() const;
    bool mayManageReactions() const;
    int memberCount() const;

    // The user scrolled (pixels of the scroll container): updates the bottom state and the
    // read position, and fetches an older page near the top.
    Q_INVOKABLE void scrolled(double scrollHeight, double scrollTop, double visibleHeight);
    // The next-frame check after the messages, the channel or the highlight changed: the
    // bottom state and the read position only.
    Q_INVOKABLE void laidOut(double scrollHeight, double scrollTop, double visibleHeight);
    // "Load more", or scrolled near the top: fetches one older page unless one is loading,
    // there is none, or the cursor is unknown. True when a request went out.
    Q_INVOKABLE bool loadOlder();
    // Whether a change of the message count should scroll the view to the bottom.
    Q_INVOKABLE bool followsNewMessages(double distanceFromBottom) const;
    // The view is going away: the viewport state says no channel.
    Q_INVOKABLE void close();

    QCoro::Task<void> initialLoad();
    QCoro::Task<bool> loadOlderPage();
    ReadPositionReporter &readPosition() const { return *m_readPosition; }

signals:
    void channelIdChanged();
    void loadModeChanged();
    void loadingChanged();
    void hasMoreChanged();
    void showsEmptyStateChanged();
    void atBottomChanged();
    void permissionsChanged();
    void memberCountChanged();
    // At the next frame, scroll to the bottom at once (a channel was opened, or the list
    // turned non-empty, after a normal load).
    void scrollToBottomRequested();
    // At the next frame, bring the row smoothly into the vertical centre.
    void scrollToRowRequested(int row);
    // Older messages went in above; the view keeps its message in place (scrollTopAfterPrepend).
    void olderPageInserted(int rows);

private:
    void reportPosition(double scrollHeight, double scrollTop, double visibleHeight);
    void setAtBottom(bool atBottom);
    void decideScrollToBottom();
    void announceListState();
    QJsonObject activeServer() const;
    QJsonObject shownChannel() const;
    void setJumpMode(bool jump);
    void refreshRowContext();
    void refreshDirectory();
    void onCountChanged();
    void onHighlightChanged();
    void onPendingJumpChanged();
    void onHighlightTimeout();
    bool pendingJumpIsHere() const;

    ChannelMessageListDependencies m_deps;
    std::unique_ptr<MessageListModel> m_model;
    std::unique_ptr<ReadPositionReporter> m_readPosition;
    std::unique_ptr<MentionEditor> m_editText;
    QString m_channelId;
    bool m_jumpMode = false;
    bool m_atBottom = false;
    bool m_wasEmpty = true;
    bool m_bottomDecisionPending = false;
    bool m_lastEmptyState = false;
    bool m_lastLoading = false;
    bool m_lastHasMore = false;
    // Every initial load takes a number; only the newest one writes.
    quint64 m_loadSequence = 0;
    QString m_timedHighlight;
    QTimer m_highlightTimer;
};

} // namespace mirvane
