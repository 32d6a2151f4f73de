#pragma once
#include "client/api/presigned_upload.h"
#include "client/api/rest_transport.h"
#include "client/chat/mention_tokens.h"
#include "client/composer/attachment_rules.h"
#include "client/composer/mention_editor.h"
#include "client/composer/slash_commands.h"
#include "client/state/record_list_model.h"

#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

#include <QCoroTask>

namespace mirvane {

class ChannelMessageStore;
class DraftLinkPreview;
class HubStatusStore;
class RestTransport;
class ToastStore;
class WorkspaceStore;

struct ComposerDependencies {
    RestTransport &rest;
    WorkspaceStore &workspace;
    ChannelMessageStore &messages;
    HubStatusStore &hubStatus; // who is typing
    ToastStore &toasts;
    std::function<QString()> currentUserId;
    // StartTyping for the channel; does nothing while the hub is not connected.
    std::function<void(const QString &channelId)> sendTyping;
    // Stores the file at `path` under `fileName`; no value on success, else the error text.
    std::function<QCoro::Task<std::optional<QString>>(UploadSession session, QString path, QString fileName)> upload;
};

// The composer under the message list: one draft in a mention editor (kept across the text
// channels of the server), up to five pending attachments, the reply bar, slash-command and
// mention suggestions, typing notices and the send flow. The view's input reports every
// edit (setValue) and caret move (setCaret) and puts in the text the composer hands back
// (textReplaced); keys go through handleKey first. Slash suggestions are worked out again
// only when the command word before the caret changes.
class Composer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelIdChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString encoded READ encoded NOTIFY textChanged)
    // The draft's mention editor (its "@" suggestions are mentionSuggestions here).
    Q_PROPERTY(mirvane::MentionEditor *editor READ editor CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool canAttach READ canAttach NOTIFY attachmentsChanged)
    Q_PROPERTY(mirvane::RecordListModel *attachments READ attachments CONSTANT)
    Q_PROPERTY(int attachmentCount READ attachmentCount NOTIFY attachmentsChanged)
    // Rows {id, name, type ("command"), avatarUrl, initial, syntax, description, botDisplayName}.
    Q_PROPERTY(mirvane::RecordListModel *slashSuggestions READ slashSuggestions CONSTANT)
    Q_PROPERTY(bool slashOpen READ slashOpen NOTIFY suggestionsChanged)
    // Rows {id, type ("user"/"role"), section, label, secondaryLabel, avatarUrl, colorHex, status, initial}.
    Q_PROPERTY(mirvane::RecordListModel *mentionSuggestions READ mentionSuggestions CONSTANT)
    Q_PROPERTY(bool mentionOpen READ mentionOpen NOTIFY suggestionsChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY suggestionsChanged)
    // {botDisplayName, syntax, description} of the resolved command, or null.
    Q_PROPERTY(QVariant resolvedCommand READ resolvedCommandValue NOTIFY resolvedCommandChanged)
    Q_PROPERTY(bool hasReply READ hasReply NOTIFY replyChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY replyChanged)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY replyChanged)
    Q_PROPERTY(QString typingLine READ typingLine NOTIFY typingLineChanged)
    Q_PROPERTY(mirvane::DraftLinkPreview *linkPreview READ linkPreview CONSTANT)
public:
    static constexpr int typingThrottleMs = 2000;
    static constexpr qsizetype replyPreviewMax = 80;

    explicit Composer(ComposerDependencies dependencies, QObject *parent = nullptr);
    ~Composer() override;

    QString channelId() const { return m_channelId; }
    // Another channel of the server: the draft stays; the old channel's reply target and
    // the pending attachments go.
    void setChannelId(const QString &channelId);
    MentionEditor *editor() const { return m_editor.get(); }
    QString text() const { return m_editor->text(); }
    const QList<mentions::MentionSpan> &spans() const { return m_editor->spans(); }
    QString encoded() const { return m_editor->encoded(); }
    qsizetype caret() const { return m_editor->caret(); }
    bool sending() const { return m_sending > 0; }
    bool canAttach() const { return !sending() && attachmentCount() < attachments::maxPending; }
    RecordListModel *attachments() const { return m_attachmentModel.get(); }
    int attachmentCount() const { return int(m_pending.size()); }
    RecordListModel *slashSuggestions() const { return m_slashModel.get(); }
    RecordListModel *mentionSuggestions() const { return m_editor->suggestions(); }
    bool slashOpen() const { return m_slashModel->count() > 0; }
    bool mentionOpen() const { return !slashOpen() && m_editor->suggestionsOpen(); }
    int highlighted() const { return slashOpen() ? m_slashHighlight : m_editor->highlighted(); }
    std::optional<QJsonObject> resolvedCommand() const;
    bool hasReply() const;
    QString replyAuthor() const;
    QString replyPreview() const;
    QString typingLine() const;
    DraftLinkPreview *linkPreview() const { return m_linkPreview.get(); }

    // The input's text after a user edit, and its caret.
    Q_INVOKABLE void setValue(const QString &text, int caret);
    Q_INVOKABLE void setCaret(int caret);
    // Decodes stored content into the draft (tokens become labels), caret at the end.
    Q_INVOKABLE void reset(const QString &content);
    // True when the composer took the key (suggestion moves, apply, dismiss, send).
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    Q_INVOKABLE void applySlashSuggestion(int index);
    Q_INVOKABLE void applyMentionSuggestion(int index);
    // Files from the chooser or a drop (file: addresses).
    Q_INVOKABLE void addFiles(const QList<QUrl> &urls);
    // An image on the clipboard becomes a PNG attachment; false when there is none.
    Q_INVOKABLE bool pasteImage();
    Q_INVOKABLE void removeAttachment(const QString &id);
    Q_INVOKABLE void clearReply();
    Q_INVOKABLE void send();

    void addChosenFiles(const QList<attachments::ChosenFile> &files);
    QCoro::Task<void> sendDraft();

signals:
    void channelIdChanged();
    void textChanged();
    void sendingChanged();
    void attachmentsChanged();
    void suggestionsChanged();
    void resolvedCommandChanged();
    void replyChanged();
    void typingLineChanged();
    // The input shows this text with the caret there (after a suggestion, a send, a restore).
    void textReplaced(const QString &text, int caret);
    void focusInputRequested();

private:
    struct Pending {
        QString id;
        attachments::ChosenFile file;
        QString previewUrl;
        QString objectKey;
        QString publicUrl;
        QString status = QStringLiteral("pending");
        QString error;
    };

    QVariant resolvedCommandValue() const;
    QString activeServerId() const;
    QList<QJsonObject> serverCommands() const;
    mentions::MentionDirectory directory() const;
    void draftChanged();
    void refreshSlashSuggestions(bool force);
    void refreshResolvedCommand();
    void publishAttachments();
    void setSending(int delta);
    void clearAfterSend();
    void noteTyping();
    void clearPending();
    QCoro::Task<bool> uploadPending(QString channelId, quint64 session, bool *uploadFailed,
                                    std::optional<ApiError> *serviceError);

    ComposerDependencies m_deps;
    QString m_channelId;
    std::unique_ptr<MentionEditor> m_editor;
    int m_slashHighlight = 0;
    QString m_chosenCommandId;
    // The id of the command the bar shows, so the bar hears only of changes.
    QString m_resolvedCommandId;
    std::optional<commands::CommandWord> m_commandWord;
    QList<QJsonObject> m_commandSuggestions;
    QList<Pending> m_pending;
    int m_sending = 0;
    QTimer m_typingThrottle;
    std::unique_ptr<RecordListModel> m_attachmentModel;
    std::unique_ptr<RecordListModel> m_slashModel;
    std::unique_ptr<DraftLinkPreview> m_linkPreview;
    std::unique_ptr<QTemporaryDir> m_pasteDir;
    int m_pasteCount = 0;
};

} // namespace mirvane
