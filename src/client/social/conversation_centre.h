#pragma once
#include "client/state/message_list_model.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include <QCoroTask>

namespace mirvane {

class ConversationStore;
class FriendsStore;
class HubStatusStore;
class NotificationStore;
class RestTransport;
class SocialNavigationStore;
class ToastStore;
class VoiceActions;

struct ConversationCentreDependencies {
    RestTransport &rest;
    ConversationStore &conversations;
    NotificationStore &notifications;
    FriendsStore &friends;
    HubStatusStore &hubStatus;
    SocialNavigationStore &navigation;
    ToastStore &toasts;
    VoiceActions &voiceActions;
    std::function<QString()> currentUserId;
    // The friend contacts (with their shared-server labels).
    std::function<QList<QJsonObject>()> friendContacts;
    // The hub's conversation group while the centre shows the conversation, and typing.
    std::function<void(const QString &conversationId)> joinConversation;
    std::function<void(const QString &conversationId)> leaveConversation;
    std::function<void(const QString &conversationId)> sendTyping;
};

// The centre of the social home: the open conversation (the selected one, else the
// pending contact's direct conversation) with its messages, header texts, the composer's
// send and typing, older pages, adding people and renaming. A pending contact without a
// conversation gets one with the first message.
class ConversationCentre : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString conversationId READ conversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(mirvane::MessageListModel *model READ model CONSTANT)
    // "empty" (nothing chosen), "pending" (a contact without a conversation) or "conversation".
    Q_PROPERTY(QString mode READ mode NOTIFY headerChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY headerChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    Q_PROPERTY(QString avatarText READ avatarText NOTIFY headerChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY headerChanged)
    Q_PROPERTY(QString composerPlaceholder READ composerPlaceholder NOTIFY headerChanged)
    // One text per member: display name, plus the owner suffix for owners.
    Q_PROPERTY(QStringList memberPills READ memberPills NOTIFY headerChanged)
    Q_PROPERTY(QString lastMessageText READ lastMessageText NOTIFY headerChanged)
    Q_PROPERTY(bool canAddPeople READ canAddPeople NOTIFY headerChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY headerChanged)
    Q_PROPERTY(QString groupName READ groupName NOTIFY headerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listStateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY listStateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // Who is typing in the open conversation.
    Q_PROPERTY(QString typingLine READ typingLine NOTIFY typingLineChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    // The friend contacts who are not members, by display name (the add-people picker).
    Q_PROPERTY(QVariantList addableContacts READ addableContacts NOTIFY headerChanged)
public:
    static constexpr int pageSize = 50;
    static constexpr qint64 typingIntervalMs = 2000;

    explicit ConversationCentre(ConversationCentreDependencies dependencies, QObject *parent = nullptr);
    ~ConversationCentre() override;

    QString conversationId() const { return m_conversationId; }
    MessageListModel *model() const { return m_model.get(); }
    QString mode() const;
    bool isGroup() const;
    QString title() const;
    QString subtitle() const;
    QString avatarText() const;
    QString avatarUrl() const;
    QString composerPlaceholder() const;
    QStringList memberPills() const;
    QString lastMessageText() const;
    bool canAddPeople() const;
    bool canRename() const;
    QString groupName() const;
    bool loading() const;
    bool hasMore() const;
    bool sending() const { return m_sending > 0; }
    QString typingLine() const;
    bool submitting() const { return m_submitting; }
    QVariantList addableContacts() const;
    QJsonObject summary() const;

    // The box changed: a typing notice at most once per 2000 ms while it holds text.
    Q_INVOKABLE void textEdited(const QString &text);
    // Sends the trimmed text; the view clears the box first and gets the text back through
    // sendFailed when the send fails.
    Q_INVOKABLE void send(const QString &text) { sendMessage(text); }
    Q_INVOKABLE bool loadOlder();
    // Every friend contact by display name (the create-group picker).
    Q_INVOKABLE QVariantList groupCandidates() const;
    Q_INVOKABLE void addPeople(const QStringList &userIds, const QString &name) { submitAddPeople(userIds, name); }
    Q_INVOKABLE void rename(const QString &name) { submitRename(name); }
    Q_INVOKABLE void reportMessage(const QString &messageId, const QString &reason) { submitReport(messageId, reason); }
    // Own messages only: the service refuses others'.
    Q_INVOKABLE void editMessage(const QString &messageId, const QString &content) { submitEdit(messageId, content); }
    Q_INVOKABLE void deleteMessage(const QString &messageId) { submitDelete(messageId); }

    QCoro::Task<void> open();
    QCoro::Task<bool> loadOlderPage();
    QCoro::Task<bool> sendMessage(QString text);
    QCoro::Task<bool> submitAddPeople(QStringList userIds, QString name);
    QCoro::Task<bool> submitRename(QString name);
    QCoro::Task<bool> submitReport(QString messageId, QString reason);
    QCoro::Task<bool> submitEdit(QString messageId, QString content);
    QCoro::Task<bool> submitDelete(QString messageId);

signals:
    void conversationIdChanged();
    void headerChanged();
    void listStateChanged();
    void sendingChanged();
    void typingLineChanged();
    void submittingChanged();
    // A failed send whose text the view may put back.
    void sendFailed(const QString &text);
    // An add-people or rename request succeeded: its dialog closes.
    void dialogDone();
    // A report got its answer; `close` when the dialog should go.
    void reportFinished(const QString &messageId, bool close);
    // At the next frame: to the bottom (opened), or keep the message in place (older page).
    void scrollToBottomRequested();
    void olderPageInserted(int rows);

private:
    void followSelection();
    void setConversationId(const QString &conversationId);
    void setSending(int delta);
    void setSubmitting(bool submitting);
    std::optional<QJsonObject> pendingContact() const;
    bool isOwner() const;

    ConversationCentreDependencies m_deps;
    std::unique_ptr<MessageListModel> m_model;
    QString m_conversationId;
    quint64 m_openSequence = 0;
    int m_sending = 0;
    bool m_submitting = false;
    QElapsedTimer m_lastTyping;
};

} // namespace mirvane
