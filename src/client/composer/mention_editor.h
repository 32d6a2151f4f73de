#pragma once
#include "client/chat/mention_tokens.h"
#include "client/composer/mention_suggestions.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace mirvane {

class RecordListModel;
class WorkspaceStore;

// The mention editor of the composer and of the inline edit of a message: the display text
// with its "@label" spans (kept through the user's edits), the caret, the "@" suggestions
// with their highlight, and the encoded value with the tokens put back. The view's input
// reports every edit (setValue) and caret move (setCaret), shows the text handed back
// (textReplaced), and offers its keys to handleKey first.
//
// Typing must stay cheap with long drafts: the candidates are worked out again only when
// the trigger before the caret or the members and roles change, and the suggestion list
// is touched only when they did.
class MentionEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString encoded READ encoded NOTIFY textChanged)
    // False while the display text is blank.
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
    // Rows {id, type ("user"/"role"), section, sectionStart, label, secondaryLabel, avatarUrl,
    // colorHex, status, initial}: users, then roles.
    Q_PROPERTY(mirvane::RecordListModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(bool suggestionsOpen READ suggestionsOpen NOTIFY suggestionsChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY suggestionsChanged)
public:
    // What a key did: moved or applied a suggestion (Taken), closed the suggestions
    // (Dismissed), asks to submit (Enter without Shift) or to cancel (Escape), or nothing.
    enum KeyOutcome { Ignored, Taken, Dismissed, Submit, Cancel };

    struct Sources {
        // Labels of the active server's members and roles, for decoding stored content.
        std::function<mentions::MentionDirectory()> directory;
        // Members, roles and the signed-in user, for the candidates.
        std::function<mentions::CandidateSource()> candidates;
        // Where "@" suggestions stay closed (the composer's slash-command word); optional.
        std::function<bool(const QString &text, qsizetype caret)> suggestionsBlocked;
    };

    // Labels and candidates from the active server of the workspace.
    static Sources activeServerSources(const WorkspaceStore &workspace, std::function<QString()> currentUserId);

    explicit MentionEditor(Sources sources, QObject *parent = nullptr);
    ~MentionEditor() override;

    QString text() const { return m_text; }
    const QList<mentions::MentionSpan> &spans() const { return m_spans; }
    QString encoded() const { return mentions::encode(m_text, m_spans); }
    bool hasText() const { return m_hasText; }
    qsizetype caret() const { return m_caret; }
    RecordListModel *suggestions() const { return m_model.get(); }
    bool suggestionsOpen() const { return !m_candidates.users.isEmpty() || !m_candidates.roles.isEmpty(); }
    int highlighted() const { return m_highlight; }

    // The input's text after a user edit, and its caret.
    Q_INVOKABLE void setValue(const QString &text, int caret);
    Q_INVOKABLE void setCaret(int caret);
    // Decodes stored content (tokens become labels), caret at the end.
    Q_INVOKABLE void reset(const QString &content);
    // Escape while suggestions show closes them (Dismissed): an inline edit also ends then,
    // the composer only closes the list.
    KeyOutcome keyOutcome(int key, int modifiers);
    // The same for views: "taken", "dismissed", "submit", "cancel" or "ignored".
    Q_INVOKABLE QString handleKey(int key, int modifiers);
    Q_INVOKABLE void applySuggestion(int index);

    // Our own change of the text (a completed slash command): spans follow as for an edit.
    void replaceText(const QString &text, qsizetype caret);
    // The members, the roles or the blocking rule changed: open suggestions are worked out again.
    void sourcesChanged();

signals:
    void textChanged();
    void hasTextChanged();
    void suggestionsChanged();
    // The input shows this text with the caret there (after a suggestion, a reset, a restore).
    void textReplaced(const QString &text, int caret);
    void focusInputRequested();

private:
    void setDraft(const QString &text, QList<mentions::MentionSpan> spans, qsizetype caret);
    void announceReplaced();
    void refreshSuggestions(bool force);
    void publishCandidates();
    void closeSuggestions();

    Sources m_sources;
    QString m_text;
    QList<mentions::MentionSpan> m_spans;
    qsizetype m_caret = -1;
    bool m_hasText = false;
    int m_highlight = 0;
    std::optional<mentions::MentionTrigger> m_trigger;
    mentions::MentionCandidates m_candidates;
    std::unique_ptr<RecordListModel> m_model;
};

} // namespace mirvane
