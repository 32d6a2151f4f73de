/*
 * Holds the draft text, its mention spans and the caret; every change goes through setDraft, which
 * emits the text signals and calls refreshSuggestions. refreshSuggestions finds the "@" trigger
 * before the caret, works out the candidates again only when the query changes or a refresh is
 * forced, and publishCandidates turns them into model rows. Changes the editor makes itself
 * (reset, replaceText, applySuggestion) also emit textReplaced so the input shows them, while user
 * edits through setValue are not echoed back. keyOutcome reads the open candidates and the
 * highlight to move, apply or close them.
 */
#include "client/composer/mention_editor.h"

#include "client/chat/mention_directory.h"
#include "client/i18n/translate.h"
#include "client/state/record_list_model.h"
#include "client/state/workspace_store.h"

#include <QJsonObject>
#include <algorithm>

namespace mirvane {
namespace {

// A draft of only spaces and newlines counts as blank.
bool hasVisibleText(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

QString sectionKey(mentions::MentionType type)
{
    return type == mentions::MentionType::User ? QStringLiteral("mentions.section.users")
                                               : QStringLiteral("mentions.section.roles");
}

} // namespace

// Both sources capture the workspace by reference, so it must outlive the editor; the active
// server is read on each call, so a server switch needs only sourcesChanged.
MentionEditor::Sources MentionEditor::activeServerSources(const WorkspaceStore &workspace,
                                                         std::function<QString()> currentUserId)
{
    Sources sources;
    sources.directory = [&workspace] {
        const QString serverId = workspace.activeServerId();
        return mentions::buildDirectory(workspace.members().value(serverId), workspace.roles().value(serverId));
    };
    // A missing currentUserId function gives an empty user id.
    sources.candidates = [&workspace, currentUserId = std::move(currentUserId)] {
        const QString serverId = workspace.activeServerId();
        return mentions::CandidateSource{workspace.members().value(serverId), workspace.roles().value(serverId),
                                         currentUserId ? currentUserId() : QString(),
                                         i18n::translate(QStringLiteral("mentions.roleTypeLabel")),
                                         i18n::currentLanguage()};
    };
    return sources;
}

MentionEditor::MentionEditor(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_model(std::make_unique<RecordListModel>())
{
}

MentionEditor::~MentionEditor() = default;

// Text that is unchanged only moves the caret; otherwise the spans are carried through the edit
// and the caret is clamped, e.g. caret 12 on a 5-character text becomes 5.
void MentionEditor::setValue(const QString &text, int caret)
{
    if (text == m_text) {
        setCaret(caret);
        return;
    }
    QList<mentions::MentionSpan> spans = mentions::keepSpansThroughEdit(m_text, text, m_spans);
    setDraft(text, std::move(spans), std::clamp<qsizetype>(caret, 0, text.size()));
}

void MentionEditor::setCaret(int caret)
{
    const qsizetype clamped = std::clamp<qsizetype>(caret, 0, m_text.size());
    // The same caret does not look at the trigger again.
    if (clamped == m_caret)
        return;
    m_caret = clamped;
    refreshSuggestions(false);
}

// The caret goes to the end of the decoded text, and the input is told because the labels differ
// from the stored tokens.
void MentionEditor::reset(const QString &content)
{
    mentions::DecodedText decoded = mentions::decode(content, m_sources.directory());
    const qsizetype caret = decoded.text.size();
    setDraft(decoded.text, std::move(decoded.spans), caret);
    announceReplaced();
}

void MentionEditor::replaceText(const QString &text, qsizetype caret)
{
    QList<mentions::MentionSpan> spans = mentions::keepSpansThroughEdit(m_text, text, m_spans);
    setDraft(text, std::move(spans), std::clamp<qsizetype>(caret, 0, text.size()));
    announceReplaced();
}

void MentionEditor::setDraft(const QString &text, QList<mentions::MentionSpan> spans, qsizetype caret)
{
    // setDraft itself does not clamp, so callers pass a caret already inside the text.
    const bool changed = text != m_text;
    m_text = text;
    m_spans = std::move(spans);
    m_caret = caret;
    if (changed)
        emit textChanged();
    const bool hasText = hasVisibleText(m_text);
    if (hasText != m_hasText) {
        m_hasText = hasText;
        emit hasTextChanged();
    }
    refreshSuggestions(false);
}

void MentionEditor::announceReplaced()
{
    emit textReplaced(m_text, int(m_caret));
}

void MentionEditor::sourcesChanged()
{
    refreshSuggestions(true);
}

void MentionEditor::refreshSuggestions(bool force)
{
    std::optional<mentions::MentionTrigger> trigger;
    const bool blocked = m_sources.suggestionsBlocked && m_sources.suggestionsBlocked(m_text, m_caret);
    // The caret of -1 left by closeSuggestions keeps the list shut until the next caret or text
    // report sets a real caret.
    if (m_caret >= 0 && !blocked)
        trigger = mentions::findTrigger(m_text, m_caret);
    // The candidates follow the query alone: a trigger that only moved keeps its list.
    const bool sameQuery = trigger.has_value() == m_trigger.has_value() && (!trigger || trigger->query == m_trigger->query);
    // Stored even for the same query, so applying a candidate uses the trigger's current position.
    m_trigger = trigger;
    if (sameQuery && !force)
        return;
    m_candidates = m_trigger ? mentions::candidatesFor(m_trigger->query, m_sources.candidates())
                             : mentions::MentionCandidates{};
    publishCandidates();
}

void MentionEditor::publishCandidates()
{
    const bool wasOpen = m_model->count() > 0;
    QList<QJsonObject> rows;
    rows.reserve(m_candidates.size());
    // Rows keep the candidates' order; with users [a, b] and roles [r], sectionStart is true,
    // false, true.
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        const mentions::MentionCandidate &candidate = m_candidates.at(i);
        const bool user = candidate.type == mentions::MentionType::User;
        rows.append(QJsonObject{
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
            {QStringLiteral("initial"), candidate.label.isEmpty() ? QString() : candidate.label.left(1).toUpper()},
        });
    }
    // When the list was shut and stays empty, the model is not reset and no signal goes out.
    if (rows.isEmpty() && !wasOpen)
        return;
    m_model->setRecords(rows);
    const int count = int(rows.size());
    // A newly opened list starts at the top; an open one keeps its highlight, clamped, e.g.
    // highlight 4 with 3 rows becomes 2.
    m_highlight = count == 0 || !wasOpen ? 0 : std::clamp(m_highlight, 0, count - 1);
    emit suggestionsChanged();
}

void MentionEditor::closeSuggestions()
{
    m_caret = -1;
    m_trigger.reset();
    m_candidates = {};
    m_highlight = 0;
    m_model->setRecords({});
    emit suggestionsChanged();
}

void MentionEditor::applySuggestion(int index)
{
    // Ignored when no trigger is active or the index is outside the candidates.
    if (!m_trigger || index < 0 || index >= m_candidates.size())
        return;
    mentions::EditedText edited = mentions::applyCandidate(m_text, m_spans, *m_trigger, m_candidates.at(index));
    setDraft(edited.text, std::move(edited.spans), edited.caret);
    announceReplaced();
    emit focusInputRequested();
}

QString MentionEditor::handleKey(int key, int modifiers)
{
    switch (keyOutcome(key, modifiers)) {
    case Taken:
        return QStringLiteral("taken");
    case Dismissed:
        return QStringLiteral("dismissed");
    case Submit:
        return QStringLiteral("submit");
    case Cancel:
        return QStringLiteral("cancel");
    case Ignored:
        break;
    }
    return QStringLiteral("ignored");
}

MentionEditor::KeyOutcome MentionEditor::keyOutcome(int key, int modifiers)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (suggestionsOpen()) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int count = int(m_candidates.size());
            // The highlight wraps in both directions: Up from 0 with 3 rows gives ((0 - 1) % 3 +
            // 3) % 3 = 2.
            m_highlight = ((m_highlight + (key == Qt::Key_Down ? 1 : -1)) % count + count) % count;
            emit suggestionsChanged();
            return Taken;
        }
        // With suggestions open, Enter applies the highlighted one even when Shift is held.
        if (enter || key == Qt::Key_Tab) {
            applySuggestion(m_highlight);
            return Taken;
        }
        if (key == Qt::Key_Escape) {
            closeSuggestions();
            return Dismissed;
        }
    }
    // Shift+Enter is Ignored, so the input handles the key itself.
    if (enter && !(modifiers & Qt::ShiftModifier))
        return Submit;
    if (key == Qt::Key_Escape)
        return Cancel;
    return Ignored;
}

} // namespace mirvane
