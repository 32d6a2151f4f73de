/*
 * Backs the message input of one channel: the draft and caret through a mention editor,
 * slash-command suggestions and the command the draft resolves to, the reply bar, the typing line
 * and the pending attachments. Edits go into the MentionEditor, whose textChanged reaches
 * draftChanged, which keeps the chosen command, the link preview and the suggestions in step.
 * Changes to the workspace's commands or active server force a rebuild of the slash list, and
 * member or role changes refresh the mention sources. Every change to the pending list is
 * republished as rows of the attachment model.
 */
#include "client/composer/composer.h"
#include "client/composer/typing_line.h"

#include "client/api/json_read.h"
#include "client/chat/draft_link_preview.h"
#include "client/chat/mention_directory.h"
#include "client/chat/message_text.h"
#include "client/i18n/language.h"
#include "client/i18n/translate.h"
#include "client/state/channel_message_store.h"
#include "client/state/hub_status_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>

namespace mirvane {
namespace {

QString upperInitial(const QString &text)
{
    return text.isEmpty() ? QString() : text.left(1).toUpper();
}

// Whether two command words give the same suggestions (none and none, or the same query).
bool sameQuery(const std::optional<commands::CommandWord> &a, const std::optional<commands::CommandWord> &b)
{
    return a.has_value() == b.has_value() && (!a || a->query == b->query);
}

} // namespace

Composer::Composer(ComposerDependencies dependencies, QObject *parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_attachmentModel(std::make_unique<RecordListModel>()),
      m_slashModel(std::make_unique<RecordListModel>()),
      m_linkPreview(std::make_unique<DraftLinkPreview>(m_deps.rest))
{
    // Mentions are drawn from the active server's members and roles; the current user id is passed
    // along with them.
    MentionEditor::Sources sources = MentionEditor::activeServerSources(m_deps.workspace, m_deps.currentUserId);
    // The command word of a slash command offers commands, never mentions.
    sources.suggestionsBlocked = [](const QString &text, qsizetype caret) {
        return commands::commandWordAt(text, caret).has_value();
    };
    m_editor = std::make_unique<MentionEditor>(std::move(sources));
    connect(m_editor.get(), &MentionEditor::textChanged, this, &Composer::draftChanged);
    connect(m_editor.get(), &MentionEditor::suggestionsChanged, this, &Composer::suggestionsChanged);
    connect(m_editor.get(), &MentionEditor::textReplaced, this, &Composer::textReplaced);
    connect(m_editor.get(), &MentionEditor::focusInputRequested, this, &Composer::focusInputRequested);

    // Single-shot, so at most one typing notice goes out per typingThrottleMs while the user keeps
    // typing.
    m_typingThrottle.setSingleShot(true);
    m_typingThrottle.setInterval(typingThrottleMs);
    connect(&m_deps.messages, &ChannelMessageStore::replyTargetsChanged, this, &Composer::replyChanged);
    connect(&m_deps.hubStatus, &HubStatusStore::typingChanged, this, &Composer::typingLineChanged);
    // Passing true makes the slash list rebuild even when the command word under the caret has not
    // changed, since the commands behind it have.
    const auto commandsChanged = [this] {
        refreshSlashSuggestions(true);
        refreshResolvedCommand();
        emit resolvedCommandChanged();
    };
    connect(&m_deps.workspace, &WorkspaceStore::commandsChanged, this, commandsChanged);
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, this, commandsChanged);
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, m_editor.get(), &MentionEditor::sourcesChanged);
    connect(&m_deps.workspace, &WorkspaceStore::membersChanged, m_editor.get(), &MentionEditor::sourcesChanged);
    connect(&m_deps.workspace, &WorkspaceStore::rolesChanged, m_editor.get(), &MentionEditor::sourcesChanged);
}

Composer::~Composer() = default;

void Composer::setChannelId(const QString &channelId)
{
    if (channelId == m_channelId)
        return;
    // The reply target belongs to the channel being left, so it is dropped before the switch; an
    // empty id means no channel was set yet.
    if (!m_channelId.isEmpty())
        m_deps.messages.clearReplyTarget(m_channelId);
    m_channelId = channelId;
    // Pending attachments never follow the user into another channel, and the stopped throttle
    // lets the first keystroke in the new channel send a typing notice at once.
    clearPending();
    m_typingThrottle.stop();
    emit channelIdChanged();
    emit replyChanged();
    emit typingLineChanged();
}

QString Composer::activeServerId() const
{
    return m_deps.workspace.activeServerId();
}

QList<QJsonObject> Composer::serverCommands() const
{
    return m_deps.workspace.commands().value(activeServerId());
}

mentions::MentionDirectory Composer::directory() const
{
    const QString serverId = activeServerId();
    return mentions::buildDirectory(m_deps.workspace.members().value(serverId), m_deps.workspace.roles().value(serverId));
}

// ---- the draft ----

void Composer::setValue(const QString &text, int caret)
{
    // Taken before setValue, which updates the editor's text.
    const bool changed = text != m_editor->text();
    // The editor's text change runs draftChanged; a move of the caret alone reaches the
    // slash suggestions here.
    m_editor->setValue(text, caret);
    if (!changed) {
        refreshSlashSuggestions(false);
        return;
    }
    // Clearing the draft does not count as typing.
    if (!text.isEmpty())
        noteTyping();
}

void Composer::setCaret(int caret)
{
    m_editor->setCaret(caret);
    refreshSlashSuggestions(false);
}

void Composer::reset(const QString &content)
{
    m_editor->reset(content);
}

void Composer::draftChanged()
{
    const QString text = m_editor->text();
    // A command picked from the list stays chosen only while the server still has a command with
    // that id and the draft's parsed name matches its name; a missing id or a failed parse clears
    // it.
    if (!m_chosenCommandId.isEmpty()) {
        const std::optional<commands::ParsedCommand> parsed = commands::parseCommand(text);
        bool stillNamed = false;
        for (const QJsonObject &command : serverCommands()) {
            if (json::text(command, u"id") == m_chosenCommandId)
                stillNamed = parsed && json::text(command, u"name") == parsed->name;
        }
        if (!stillNamed)
            m_chosenCommandId.clear();
    }
    // The preview is told whether the draft is in command mode as well as given its text.
    m_linkPreview->setDraft(text, commands::isCommandMode(text));
    emit textChanged();
    refreshResolvedCommand();
    refreshSlashSuggestions(false);
}

void Composer::refreshResolvedCommand()
{
    const std::optional<QJsonObject> command = resolvedCommand();
    const QString id = command ? json::text(*command, u"id") : QString();
    // A command without an id still shows; every change of it reaches the bar.
    if (id == m_resolvedCommandId && !(command && id.isEmpty()))
        return;
    m_resolvedCommandId = id;
    emit resolvedCommandChanged();
}

// ---- suggestions ----

void Composer::refreshSlashSuggestions(bool force)
{
    const qsizetype caret = m_editor->caret();
    // A negative caret means no command word and so no suggestions.
    std::optional<commands::CommandWord> word = caret >= 0 ? commands::commandWordAt(text(), caret) : std::nullopt;
    const bool same = sameQuery(word, m_commandWord);
    m_commandWord = std::move(word);
    // When the query is the same as before, the list is left as it is unless forced.
    if (same && !force)
        return;
    const bool wasOpen = slashOpen();
    m_commandSuggestions = m_commandWord ? commands::suggestCommands(serverCommands(), m_commandWord->query,
                                                                     i18n::currentLanguage())
                                         : QList<QJsonObject>{};
    QList<QJsonObject> slashRows;
    for (const QJsonObject &command : m_commandSuggestions) {
        const QString name = json::text(command, u"name");
        slashRows.append(QJsonObject{
            {QStringLiteral("id"), json::text(command, u"id")},
            {QStringLiteral("name"), name},
            {QStringLiteral("avatarUrl"), json::text(command, u"botAvatarUrl")},
            {QStringLiteral("initial"), upperInitial(name)},
            {QStringLiteral("syntax"), commands::commandSyntax(command)},
            {QStringLiteral("description"), json::text(command, u"description")},
            {QStringLiteral("botDisplayName"), json::text(command, u"botDisplayName")},
        });
    }
    // No rows and a list that was already closed leave the model untouched, so plain typing does
    // not clear and re-emit an empty list.
    if (slashRows.isEmpty() && !wasOpen)
        return;
    m_slashModel->setRecords(slashRows);
    const int count = m_slashModel->count();
    // A list that has just opened starts at row 0; one that stays open keeps its highlight,
    // clamped to the new row count (for example 4 with three rows becomes 2).
    m_slashHighlight = count == 0 || !wasOpen ? 0 : std::clamp(m_slashHighlight, 0, count - 1);
    emit suggestionsChanged();
}

void Composer::applySlashSuggestion(int index)
{
    // The index refers to m_commandSuggestions, which holds the same order as the slash model
    // rows.
    if (!m_commandWord || index < 0 || index >= m_commandSuggestions.size())
        return;
    const QJsonObject command = m_commandSuggestions.at(index);
    const commands::AppliedCommand applied =
        commands::applyCommand(text(), *m_commandWord, json::text(command, u"name"));
    // Remembering the id lets draftChanged keep this exact command while the user types its
    // arguments.
    m_chosenCommandId = json::text(command, u"id");
    m_editor->replaceText(applied.text, applied.caret);
    emit focusInputRequested();
}

void Composer::applyMentionSuggestion(int index)
{
    m_editor->applySuggestion(index);
}

bool Composer::handleKey(int key, int modifiers)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (slashOpen()) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int count = m_slashModel->count();
            // Wraps around both ends: with three rows, Up from row 0 gives ((0 - 1) % 3 + 3) % 3 =
            // 2, and Down from row 2 gives 0.
            m_slashHighlight = ((m_slashHighlight + (key == Qt::Key_Down ? 1 : -1)) % count + count) % count;
            emit suggestionsChanged();
            return true;
        }
        // Enter and Tab pick the highlighted command only while the slash list is open; otherwise
        // they go to the mention editor below.
        if (enter || key == Qt::Key_Tab) {
            applySlashSuggestion(m_slashHighlight);
            return true;
        }
    }
    // Keys the slash list did not take are judged by the mention editor: Taken and Dismissed are
    // consumed, Submit sends the message, anything else reaches the text field.
    switch (m_editor->keyOutcome(key, modifiers)) {
    case MentionEditor::Taken:
    case MentionEditor::Dismissed:
        return true;
    case MentionEditor::Submit:
        send();
        return true;
    default:
        return false;
    }
}

std::optional<QJsonObject> Composer::resolvedCommand() const
{
    return commands::resolveCommand(serverCommands(), text(), m_chosenCommandId);
}

QVariant Composer::resolvedCommandValue() const
{
    const std::optional<QJsonObject> command = resolvedCommand();
    if (!command)
        return {};
    // Only the three fields the command bar shows are passed on, as a variant map.
    return QJsonObject{{QStringLiteral("botDisplayName"), json::text(*command, u"botDisplayName")},
                       {QStringLiteral("syntax"), commands::commandSyntax(*command)},
                       {QStringLiteral("description"), json::text(*command, u"description")}}
        .toVariantMap();
}

// ---- reply bar and typing line ----

bool Composer::hasReply() const
{
    return !m_channelId.isEmpty() && m_deps.messages.replyTargets().contains(m_channelId);
}

QString Composer::replyAuthor() const
{
    return json::text(m_deps.messages.replyTargets().value(m_channelId), u"authorDisplayName");
}

QString Composer::replyPreview() const
{
    if (!hasReply())
        return {};
    // A deleted message shows the translated placeholder rather than its content.
    const QJsonObject target = m_deps.messages.replyTargets().value(m_channelId);
    if (json::boolean(target, u"isDeleted"))
        return i18n::translate(QStringLiteral("chat.deletedMessage"));
    QString preview = mentions::decodedText(json::text(target, u"content"), directory()).trimmed();
    // A message with no text falls back to its one attachment's file name, or to a translated
    // count when it has several.
    if (preview.isEmpty()) {
        const QList<QJsonObject> files = json::objects(target, u"attachments");
        if (files.size() == 1)
            preview = json::text(files.first(), u"fileName");
        else if (files.size() > 1)
            preview = i18n::translate(QStringLiteral("chat.replyAttachments"), {{QStringLiteral("count"), files.size()}});
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Runs of whitespace, newlines included, collapse to single spaces before the preview is cut
    // to replyPreviewMax characters.
    preview = preview.replace(spaces, QStringLiteral(" ")).trimmed();
    return preview.left(replyPreviewMax);
}

void Composer::clearReply()
{
    if (!m_channelId.isEmpty())
        m_deps.messages.clearReplyTarget(m_channelId);
}

QString Composer::typingLine() const
{
    return typingLineOf(json::objects(m_deps.hubStatus.typing().value(m_channelId)));
}

void Composer::noteTyping()
{
    // No channel means nowhere to send; an active throttle means a notice went out within the last
    // interval.
    if (m_channelId.isEmpty() || m_typingThrottle.isActive())
        return;
    m_deps.sendTyping(m_channelId);
    m_typingThrottle.start();
}

// ---- attachments ----

void Composer::addFiles(const QList<QUrl> &urls)
{
    QList<attachments::ChosenFile> files;
    QMimeDatabase mimes;
    for (const QUrl &url : urls) {
        const QFileInfo info(url.toLocalFile());
        // Only the extension is matched; the default type, which signals no match, becomes an
        // empty media type so uploadContentType guesses later.
        const QMimeType mime = mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        // Anything that is not a regular file gets size 0, which admit refuses.
        files.append({info.absoluteFilePath(), info.fileName(), info.isFile() ? info.size() : 0,
                      mime.isDefault() ? QString() : mime.name()});
    }
    addChosenFiles(files);
}

void Composer::addChosenFiles(const QList<attachments::ChosenFile> &files)
{
    // The list is frozen while a send is in progress, so adds are silently dropped.
    if (sending())
        return;
    const attachments::Admission admission = attachments::admit(files, attachmentCount());
    for (const attachments::ChosenFile &file : admission.accepted) {
        Pending pending;
        // The id is what removeAttachment and the view use to address one pending file.
        pending.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        pending.file = file;
        if (attachments::isImage(file.mediaType))
            pending.previewUrl = QUrl::fromLocalFile(file.path).toString();
        m_pending.append(pending);
    }
    if (admission.refused > 0)
        m_deps.toasts.error(attachments::refusedText(admission.refused));
    if (!admission.accepted.isEmpty())
        publishAttachments();
}

// Returns false only when the clipboard holds no image; a failed save still returns true after
// showing the one-file refusal toast.
bool Composer::pasteImage()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    if (image.isNull())
        return false;
    // The temporary directory is made on the first paste and kept for the composer's lifetime, so
    // every pasted file stays readable until it is uploaded.
    if (!m_pasteDir)
        m_pasteDir = std::make_unique<QTemporaryDir>();
    // The counter rises on every attempt, failed ones included, so each paste gets a new file
    // name; the attachment itself is always named image.png.
    const QString path = m_pasteDir->filePath(QStringLiteral("image-%1.png").arg(++m_pasteCount));
    if (!m_pasteDir->isValid() || !image.save(path, "PNG")) {
        m_deps.toasts.error(attachments::refusedText(1));
        return true;
    }
    const QFileInfo info(path);
    addChosenFiles({{path, QStringLiteral("image.png"), info.size(), QStringLiteral("image/png")}});
    return true;
}

void Composer::removeAttachment(const QString &id)
{
    if (sending())
        return;
    const qsizetype before = m_pending.size();
    m_pending.removeIf([&](const Pending &pending) { return pending.id == id; });
    // Nothing is republished when no pending entry had that id.
    if (m_pending.size() != before)
        publishAttachments();
}

void Composer::clearPending()
{
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    publishAttachments();
}

void Composer::publishAttachments()
{
    QList<QJsonObject> rows;
    for (const Pending &pending : m_pending) {
        QString statusText;
        // Only the uploading, uploaded and error states get status text; any other state shows the
        // size alone.
        if (pending.status == u"uploading")
            statusText = i18n::translate(QStringLiteral("chat.attachment.uploading"));
        else if (pending.status == u"uploaded")
            statusText = i18n::translate(QStringLiteral("chat.attachment.ready"));
        else if (pending.status == u"error")
            statusText = pending.error;
        const QString size = formatFileSize(pending.file.size);
        rows.append(QJsonObject{
            {QStringLiteral("id"), pending.id},
            {QStringLiteral("name"), pending.file.name},
            {QStringLiteral("status"), pending.status},
            {QStringLiteral("isImage"), attachments::isImage(pending.file.mediaType)},
            {QStringLiteral("previewUrl"), pending.previewUrl},
            {QStringLiteral("detail"), statusText.isEmpty() ? size : size + QStringLiteral(" - ") + statusText},
            {QStringLiteral("error"), pending.error},
            {QStringLiteral("objectKey"), pending.objectKey},
        });
    }
    m_attachmentModel->setRecords(rows);
    emit attachmentsChanged();
}

} // namespace mirvane
