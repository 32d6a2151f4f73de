/*
 * Exposes the voice room of the conversation open in ConversationCentre to the UI. The voice
 * store's scope, connection and participant signals, a change of open conversation and a language
 * change all feed one changed signal, so every property is read again together. call, join and
 * leave forward to injected functions. Each is skipped when its function is unset or the state
 * does not allow the action.
 */
#include "client/social/conversation_call.h"

#include "client/api/json_read.h"
#include "client/i18n/language_change.h"
#include "client/i18n/translate.h"
#include "client/social/conversation_centre.h"
#include "client/social/conversation_text.h"
#include "client/state/voice_store.h"

namespace mirvane {

ConversationCall::ConversationCall(ConversationCallDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    for (auto signal : {&VoiceStore::activeScopeChanged, &VoiceStore::activeConversationIdChanged,
                        &VoiceStore::connectingChanged, &VoiceStore::participantsChanged,
                        &VoiceStore::conversationParticipantsChanged})
        connect(&m_deps.voice, signal, this, &ConversationCall::changed);
    connect(&m_deps.centre, &ConversationCentre::conversationIdChanged, this, &ConversationCall::changed);
    connect(&i18n::languageChange(), &i18n::LanguageChange::changed, this, &ConversationCall::changed);
}

bool ConversationCall::inRoom() const
{
    const QString id = m_deps.centre.conversationId();
    // Counts as in the room only when the voice session's scope is a conversation and its id
    // equals the open conversation; an empty id never does.
    return !id.isEmpty() && m_deps.voice.activeScope() == u"conversation" && m_deps.voice.activeConversationId() == id;
}

bool ConversationCall::connecting() const { return inRoom() && m_deps.voice.connecting(); }

QStringList ConversationCall::participants() const
{
    const QString id = m_deps.centre.conversationId();
    if (id.isEmpty())
        return {};
    // Uses the live list while in the room, and otherwise the stored per-conversation snapshot; an
    // unknown id gives an empty list.
    const RecordList people = inRoom() ? m_deps.voice.participants() : m_deps.voice.conversationParticipants().value(id);
    const QString mutedSuffix = i18n::translate(QStringLiteral("social.conversationCenter.mutedSuffix"));
    QStringList texts;
    for (const QJsonObject &person : people) {
        // The translated suffix is fetched once per call; a language change emits changed, so the
        // list is rebuilt in the new language.
        texts << conversations::displayNameOf(person) + (json::boolean(person, u"isMuted") ? mutedSuffix : QString());
    }
    return texts;
}

void ConversationCall::call()
{
    const QString id = m_deps.centre.conversationId();
    // No new call while the session is connecting.
    if (!id.isEmpty() && !connecting() && m_deps.call)
        m_deps.call(id, m_deps.centre.isGroup());
}

void ConversationCall::join()
{
    const QString id = m_deps.centre.conversationId();
    // A join is also refused while connecting or with no open conversation.
    if (!id.isEmpty() && !connecting() && m_deps.join)
        m_deps.join(id);
}

void ConversationCall::leave()
{
    // Leave only does something while this conversation's room is the active one.
    if (inRoom() && m_deps.leave)
        m_deps.leave();
}

} // namespace mirvane
