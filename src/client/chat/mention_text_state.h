#pragma once
#include "client/chat/mention_tokens.h"

#include <QObject>

namespace mirvane {

// The text of an edit field that shows mentions as "@label": content is decoded on
// reset, spans follow the user's edits (an edit inside a mention turns it into plain
// text), and the encoded value puts the tokens back.
class MentionTextState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString encoded READ encoded NOTIFY textChanged)
public:
    explicit MentionTextState(QObject *parent = nullptr);

    void setDirectory(mentions::MentionDirectory directory) { m_directory = std::move(directory); }
    QString text() const { return m_text; }
    const QList<mentions::MentionSpan> &spans() const { return m_spans; }
    QString encoded() const { return mentions::encode(m_text, m_spans); }

    // Decodes stored content: tokens become labels.
    Q_INVOKABLE void reset(const QString &content);
    // The field's new text after a user edit.
    Q_INVOKABLE void setText(const QString &text);

signals:
    void textChanged();

private:
    mentions::MentionDirectory m_directory;
    QString m_text;
    QList<mentions::MentionSpan> m_spans;
};

} // namespace mirvane
