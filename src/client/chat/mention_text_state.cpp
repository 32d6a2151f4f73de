/*
 * Holds an edit field's displayed text and the mention spans in it, decoded with the directory set
 * beforehand.
 */
#include "client/chat/mention_text_state.h"

namespace mirvane {

MentionTextState::MentionTextState(QObject *parent) : QObject(parent) {}

void MentionTextState::reset(const QString &content)
{
    mentions::DecodedText decoded = mentions::decode(content, m_directory);
    m_text = std::move(decoded.text);
    m_spans = std::move(decoded.spans);
    emit textChanged();
}

void MentionTextState::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Spans are adjusted against the previous text, so this must run before m_text is replaced.
    m_spans = mentions::keepSpansThroughEdit(m_text, text, m_spans);
    m_text = text;
    emit textChanged();
}

} // namespace mirvane
