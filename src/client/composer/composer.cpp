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

QString sectionKey(mentions::MentionType type)
{
    return type == mentions::MentionType::User ? QStringLiteral("mentions.section.users")
                                               : QStringLiteral("mentions.section.roles");
}

} // namespace

Composer::Composer(ComposerDependencies dependencies, QObject *parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_attachmentModel(std::make_unique<RecordListModel>()),
      m_slashModel(std::make_unique<RecordListModel>()),
      m_mentionModel(std::make_unique<RecordListModel>()),
      m_linkPreview(std::make_unique<DraftLinkPreview>(m_deps.rest))
{
    m_typingThrottle.setSingleShot(true);
    m_typingThrottle.setInterval(typingThrottleMs);
    connect(&m_deps.messages, &ChannelMessageStore::replyTargetsChanged, this, &Composer::replyChanged);
    connect(&m_deps.hubStatus, &HubStatusStore::typingChanged, this, &Composer::typingLineChanged);
    connect(&m_deps.workspace, &WorkspaceStore::commandsChanged, this, &Composer::refreshSuggestions);
    connect(&m_deps.workspace, &WorkspaceStore::activeServerIdChanged, this, &Composer::refreshSuggestions);
}

Composer::~Composer() = default;

void Composer::setChannelId(const QString &channelId)
{
    if (channelId == m_channelId)
        return;
    if (!m_channelId.isEmpty())
        m_deps.messages.clearReplyTarget(m_channelId);
    m_channelId = channelId;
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
    if (text == m_text) {
        setCaret(caret);
        return;
    }
    m_spans = mentions::keepSpansThroughEdit(m_text, text, m_spans);
    m_text = text;
    m_caret = std::clamp<qsizetype>(caret, 0, m_text.size());
    draftChanged();
    if (!m_text.isEmpty())
        noteTyping();
}

void Composer::setCaret(int caret)
{
    const qsizetype clamped = std::clamp<qsizetype>(caret, 0, m_text.size());
    if (clamped == m_caret)
        return;
    m_caret = clamped;
    refreshSuggestions();
}

void Composer::reset(const QString &content)
{
    const mentions::DecodedText decoded = mentions::decode(content, directory());
    replaceText(decoded.text, decoded.spans, decoded.text.size());
}

void Composer::replaceText(const QString &text, const QList<mentions::MentionSpan> &spans, qsizetype caret)
{
    m_text = text;
    m_spans = spans;
    m_caret = caret;
    draftChanged();
    emit textReplaced(m_text, int(m_caret));
}

void Composer::draftChanged()
{
    const std::optional<commands::ParsedCommand> parsed = commands::parseCommand(m_text);
    if (!m_chosenCommandId.isEmpty()) {
        bool stillNamed = false;
        for (const QJsonObject &command : serverCommands()) {
            if (json::text(command, u"id") == m_chosenCommandId)
                stillNamed = parsed && json::text(command, u"name") == parsed->name;
        }
        if (!stillNamed)
            m_chosenCommandId.clear();
    }
    m_linkPreview->setDraft(m_text, commands::isCommandMode(m_text));
    emit textChanged();
    emit resolvedCommandChanged();
    refreshSuggestions();
}

// ---- suggestions ----

void Composer::refreshSuggestions()
{
    const bool wasSlash = slashOpen();
    const int wasCount = m_slashModel->count() + m_mentionModel->count();
    m_commandWord = m_caret >= 0 ? commands::commandWordAt(m_text, m_caret) : std::nullopt;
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
    m_slashModel->setRecords(slashRows);

    m_trigger = !m_commandWord && m_caret >= 0 ? mentions::findTrigger(m_text, m_caret) : std::nullopt;
    m_candidates = {};
    if (m_trigger) {
        const QString serverId = activeServerId();
        mentions::CandidateSource source{m_deps.workspace.members().value(serverId),
                                         m_deps.workspace.roles().value(serverId), m_deps.currentUserId(),
                                         i18n::translate(QStringLiteral("mentions.roleTypeLabel")),
                                         i18n::currentLanguage()};
        m_candidates = mentions::candidatesFor(m_trigger->query, source);
    }
    QList<QJsonObject> mentionRows;
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        const mentions::MentionCandidate &candidate = m_candidates.at(i);
        const bool user = candidate.type == mentions::MentionType::User;
        mentionRows.append(QJsonObject{
            {QStringLiteral("id"), (user ? QStringLiteral("user:") : QStringLiteral("role:")) + candidate.id},
            {QStringLiteral("type"), user ? QStringLiteral("user") : QStringLiteral("role")},
            {QStringLiteral("section"), i18n::translate(sectionKey(candidate.type))},
            // The list draws a section's title above its first entry.
            {QStringLiteral("sectionStart"), i == 0 || m_candidates.at(i - 1).type != candidate.type},
            {QStringLiteral("label"), candidate.label},
            {QStringLiteral("secondaryLabel"), candidate.secondaryLabel},
            {QStringLiteral("avatarUrl"), candidate.avatarUrl},
            {QStringLiteral("colorHex"), candidate.colorHex},
            {QStringLiteral("status"), candidate.status},
            {QStringLiteral("initial"), upperInitial(candidate.label)},
        });
    }
    m_mentionModel->setRecords(mentionRows);

    const int count = m_slashModel->count() + m_mentionModel->count();
    if (wasSlash != slashOpen() || count == 0)
        m_highlight = 0;
    else if (count != wasCount)
        m_highlight = std::clamp(m_highlight, 0, count - 1);
    emit suggestionsChanged();
}

void Composer::moveHighlight(int step)
{
    const int count = slashOpen() ? m_slashModel->count() : m_mentionModel->count();
    if (count == 0)
        return;
    m_highlight = ((m_highlight + step) % count + count) % count;
    emit suggestionsChanged();
}

void Composer::applySlashSuggestion(int index)
{
    if (!m_commandWord || index < 0 || index >= m_commandSuggestions.size())
        return;
    const QJsonObject command = m_commandSuggestions.at(index);
    const commands::AppliedCommand applied =
        commands::applyCommand(m_text, *m_commandWord, json::text(command, u"name"));
    m_spans = mentions::keepSpansThroughEdit(m_text, applied.text, m_spans);
    m_chosenCommandId = json::text(command, u"id");
    replaceText(applied.text, m_spans, applied.caret);
    emit focusInputRequested();
}

void Composer::applyMentionSuggestion(int index)
{
    if (!m_trigger || index < 0 || index >= m_candidates.size())
        return;
    const mentions::EditedText edited = mentions::applyCandidate(m_text, m_spans, *m_trigger, m_candidates.at(index));
    replaceText(edited.text, edited.spans, edited.caret);
    emit focusInputRequested();
}

bool Composer::handleKey(int key, int modifiers)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (slashOpen()) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (enter || key == Qt::Key_Tab) {
            applySlashSuggestion(m_highlight);
            return true;
        }
    } else if (mentionOpen()) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (enter || key == Qt::Key_Tab) {
            applyMentionSuggestion(m_highlight);
            return true;
        }
        if (key == Qt::Key_Escape) {
            m_caret = -1;
            m_highlight = 0;
            m_trigger.reset();
            m_candidates = {};
            m_mentionModel->setRecords({});
            emit suggestionsChanged();
            return true;
        }
    }
    if (enter && !(modifiers & Qt::ShiftModifier)) {
        send();
        return true;
    }
    return false;
}

std::optional<QJsonObject> Composer::resolvedCommand() const
{
    return commands::resolveCommand(serverCommands(), m_text, m_chosenCommandId);
}

QVariant Composer::resolvedCommandValue() const
{
    const std::optional<QJsonObject> command = resolvedCommand();
    if (!command)
        return {};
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
    const QJsonObject target = m_deps.messages.replyTargets().value(m_channelId);
    if (json::boolean(target, u"isDeleted"))
        return i18n::translate(QStringLiteral("chat.deletedMessage"));
    QString preview = mentions::decodedText(json::text(target, u"content"), directory()).trimmed();
    if (preview.isEmpty()) {
        const QList<QJsonObject> files = json::objects(target, u"attachments");
        if (files.size() == 1)
            preview = json::text(files.first(), u"fileName");
        else if (files.size() > 1)
            preview = i18n::translate(QStringLiteral("chat.replyAttachments"), {{QStringLiteral("count"), files.size()}});
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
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
        const QMimeType mime = mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        files.append({info.absoluteFilePath(), info.fileName(), info.isFile() ? info.size() : 0,
                      mime.isDefault() ? QString() : mime.name()});
    }
    addChosenFiles(files);
}

void Composer::addChosenFiles(const QList<attachments::ChosenFile> &files)
{
    if (sending())
        return;
    const attachments::Admission admission = attachments::admit(files, attachmentCount());
    for (const attachments::ChosenFile &file : admission.accepted) {
        Pending pending;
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

bool Composer::pasteImage()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    if (image.isNull())
        return false;
    if (!m_pasteDir)
        m_pasteDir = std::make_unique<QTemporaryDir>();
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
