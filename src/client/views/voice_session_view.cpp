/*
 * Derives what the voice stage and the user panel show from five stores, and forwards view
 * requests to a VoiceSessionActions bundle. Each derived value has its own rebuild method,
 * connected to the store signals whose data it reads, and the constructor runs every rebuild once
 * so the properties are valid before any signal. The badge, place, server-mute and screen-share
 * rebuilds compare with their cached value and emit only on change; rebuildCards hands a fresh
 * record list to the model on every call. The stores are held by reference, so they must outlive
 * this object.
 */
#include "client/views/voice_session_view.h"

#include "client/api/json_read.h"
#include "client/state/auth_store.h"
#include "client/state/conversation_store.h"
#include "client/state/settings_store.h"
#include "client/state/store_types.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"
#include "client/views/screen_share_display.h"
#include "client/views/voice_display_rules.h"
#include "client/voice/voice_session_rules.h"

#include <optional>

namespace mirvane {

namespace {
// An empty std::function is skipped, so an action left unset makes its invokable a no-op.
void run(const std::function<void()> &action)
{
    if (action)
        action();
}
} // namespace

VoiceSessionView::VoiceSessionView(Stores stores, VoiceSessionActions actions, QObject *parent)
    : QObject(parent), m_voice(stores.voice), m_workspace(stores.workspace), m_settings(stores.settings),
      m_conversations(stores.conversations), m_auth(stores.auth), m_actions(std::move(actions))
{
    // One lambda per derived value lets many signals share a single rebuild; connecting with
    // `this` as context drops these connections when this object is destroyed.
    const auto cards = [this] { rebuildCards(); };
    const auto place = [this] { rebuildPlace(); };
    const auto badge = [this] { rebuildBadge(); };
    const auto serverMute = [this] { rebuildServerMute(); };
    // A change of scope, channel or conversation affects everything: inSession and all four
    // rebuilds below.
    for (auto signal : {&VoiceStore::activeScopeChanged, &VoiceStore::activeChannelIdChanged,
                        &VoiceStore::activeConversationIdChanged}) {
        connect(&m_voice, signal, this, &VoiceSessionView::sessionChanged);
        connect(&m_voice, signal, this, cards);
        connect(&m_voice, signal, this, place);
        connect(&m_voice, signal, this, badge);
        connect(&m_voice, signal, this, serverMute);
    }
    // Participant, deafen and mute changes only touch the cards.
    for (auto signal : {&VoiceStore::participantsChanged, &VoiceStore::isDeafenedChanged,
                        &VoiceStore::isMutedChanged})
        connect(&m_voice, signal, this, cards);
    // Connecting and quality changes feed both the own card's connection quality and the badge.
    for (auto signal : {&VoiceStore::connectingChanged, &VoiceStore::connectionQualityChanged}) {
        connect(&m_voice, signal, this, cards);
        connect(&m_voice, signal, this, badge);
    }
    // The cards also depend on local mutes, server members (avatar and name fallbacks), channels
    // (which server the session is in) and the signed-in user (who counts as self).
    connect(&m_settings, &SettingsStore::localMutedUsersByServerChanged, this, cards);
    connect(&m_workspace, &WorkspaceStore::membersChanged, this, cards);
    connect(&m_workspace, &WorkspaceStore::membersChanged, this, serverMute);
    connect(&m_workspace, &WorkspaceStore::channelsChanged, this, place);
    connect(&m_workspace, &WorkspaceStore::channelsChanged, this, cards);
    connect(&m_workspace, &WorkspaceStore::channelsChanged, this, serverMute);
    connect(&m_workspace, &WorkspaceStore::serversChanged, this, place);
    connect(&m_conversations, &ConversationStore::summariesChanged, this, place);
    connect(&m_auth, &AuthStore::userChanged, this, cards);
    connect(&m_auth, &AuthStore::userChanged, this, serverMute);
    // The screen share display reads the room, participants, share state and preferences, the
    // active server, the channels and the local mutes, so it follows all of them.
    const auto share = [this] { rebuildScreenShare(); };
    for (auto signal : {&VoiceStore::activeScopeChanged, &VoiceStore::activeChannelIdChanged, &VoiceStore::roomChanged,
                        &VoiceStore::participantsChanged, &VoiceStore::canShareScreenChanged,
                        &VoiceStore::screenSharesChanged, &VoiceStore::activeScreenShareUserIdChanged,
                        &VoiceStore::screenShareStartingChanged, &VoiceStore::screenSharePreferencesChanged})
        connect(&m_voice, signal, this, share);
    connect(&m_workspace, &WorkspaceStore::activeServerIdChanged, this, share);
    connect(&m_workspace, &WorkspaceStore::channelsChanged, this, share);
    connect(&m_settings, &SettingsStore::localMutedUsersByServerChanged, this, share);
    // Initial pass so every property reflects the stores at construction.
    rebuildCards();
    rebuildPlace();
    rebuildBadge();
    rebuildServerMute();
    rebuildScreenShare();
}

void VoiceSessionView::rebuildScreenShare()
{
    // screenShareDisplay builds the whole map; the signal fires only when the map differs from the
    // cached one.
    const QVariantMap share = screenShareDisplay(m_voice, m_workspace, m_settings);
    if (share == m_screenShare)
        return;
    m_screenShare = share;
    emit screenShareChanged();
}

void VoiceSessionView::startScreenShare() { run(m_actions.startScreenShare); }
void VoiceSessionView::stopScreenShare() { run(m_actions.stopScreenShare); }
void VoiceSessionView::restartScreenShare() { run(m_actions.restartScreenShare); }

void VoiceSessionView::setScreenSharePreferences(const QString &resolution, int frameRate, bool includeAudio)
{
    // An unset callback drops the request.
    if (m_actions.setScreenSharePreferences)
        m_actions.setScreenSharePreferences(resolution, frameRate, includeAudio);
}

// Goes straight to the store rather than through the actions bundle.
void VoiceSessionView::watchScreenShare(const QString &userId) { m_voice.setActiveScreenShareUserId(userId); }

// In a session exactly when the voice scope is non-empty.
bool VoiceSessionView::inSession() const { return !m_voice.activeScope().isEmpty(); }

QString VoiceSessionView::sessionServerId() const
{
    // Only a channel session belongs to a server; a conversation gives an empty id, which turns
    // off member lookups, local mute and server mute.
    if (m_voice.activeScope() != QLatin1String("channel"))
        return {};
    return voicerules::serverOfChannel(m_workspace, m_voice.activeChannelId());
}

QString VoiceSessionView::ownUserId() const
{
    // With no signed-in user the id is empty; participants with empty ids are skipped in
    // rebuildCards, so nobody then counts as self.
    return m_auth.user() ? json::text(*m_auth.user(), u"id") : QString();
}

void VoiceSessionView::rebuildCards()
{
    const QString serverId = sessionServerId();
    const QString self = ownUserId();
    // Server members keyed by userId, filled only for channel sessions, for the avatar and name
    // fallbacks.
    QHash<QString, QJsonObject> members;
    if (!serverId.isEmpty()) {
        for (const QJsonObject &member : m_workspace.members().value(serverId))
            members.insert(json::text(member, u"userId"), member);
    }
    const QString ownAvatar = m_auth.user() ? json::text(*m_auth.user(), u"avatarUrl") : QString();

    RecordList cards;
    QSet<QString> seen;
    for (const QJsonObject &participant : m_voice.participants()) {
        const QString userId = json::text(participant, u"userId");
        // One card per user, whatever the record list holds.
        if (userId.isEmpty() || seen.contains(userId))
            continue;
        seen.insert(userId);
        const bool isSelf = userId == self;
        const QJsonObject member = members.value(userId);
        // Avatar order: the participant's own, then the server member's, then, for oneself only,
        // the signed-in user's.
        QString avatar = json::text(participant, u"avatarUrl");
        if (avatar.isEmpty())
            avatar = json::text(member, u"avatarUrl");
        if (avatar.isEmpty() && isSelf)
            avatar = ownAvatar;
        QString name = json::text(participant, u"displayName");
        // A blank participant name falls back to the member's displayName, with username passed as
        // json::text's fallback value.
        if (name.trimmed().isEmpty())
            name = json::text(member, u"displayName", json::text(member, u"username"));
        const bool isMuted = json::boolean(participant, u"isMuted");
        const bool isSpeaking = json::boolean(participant, u"isSpeaking");
        // Local mute is a server setting and never applies to oneself.
        const bool locallyMuted = !isSelf && !serverId.isEmpty() && m_settings.isMemberLocallyMuted(serverId, userId);
        const voicedisplay::CardState state = voicedisplay::cardState(isSpeaking, isMuted, locallyMuted);
        cards << QJsonObject{
            {QStringLiteral("userId"), userId},
            {QStringLiteral("displayName"), name},
            {QStringLiteral("avatarUrl"), avatar},
            {QStringLiteral("initial"), voicedisplay::initialOf(name)},
            {QStringLiteral("avatarColor"), voicedisplay::avatarColor(userId)},
            {QStringLiteral("isSelf"), isSelf},
            {QStringLiteral("isMuted"), isMuted},
            {QStringLiteral("isSpeaking"), isSpeaking},
            {QStringLiteral("speaking"), state.speaking},
            {QStringLiteral("locallyMuted"), locallyMuted},
            {QStringLiteral("isDeafened"), isSelf && m_voice.isDeafened()},
            {QStringLiteral("connectionQuality"), isSelf ? m_voice.connectionQuality() : QString()},
            {QStringLiteral("stateKey"), state.stateKey},
            {QStringLiteral("isScreenSharing"), json::boolean(participant, u"isScreenSharing")},
        };
    }
    // The model is keyed by userId, which matches the one-card-per-user rule above.
    m_participants.setRecords(cards);
}

void VoiceSessionView::rebuildPlace()
{
    QString label;
    if (m_voice.activeScope() == QLatin1String("channel")) {
        const QString channelId = m_voice.activeChannelId();
        const QString serverId = voicerules::serverOfChannel(m_workspace, channelId);
        QString channelName;
        // No break, so if several channels share the id, the last one's name is used.
        for (const QJsonObject &channel : m_workspace.channels().value(serverId)) {
            if (recordId(channel) == channelId)
                channelName = json::text(channel, u"name");
        }
        // The channel alone when no listed server holds it.
        std::optional<QString> serverName;
        // serverName stays unset when the channel maps to no server or that server is not listed;
        // a listed server with an unknown channel gives "Studio / ".
        for (const QJsonObject &server : m_workspace.servers()) {
            if (!serverId.isEmpty() && recordId(server) == serverId)
                serverName = json::text(server, u"name");
        }
        // Example: server "Studio" and channel "General" give "Studio / General".
        label = serverName ? *serverName + QStringLiteral(" / ") + channelName : channelName;
    } else if (m_voice.activeScope() == QLatin1String("conversation")) {
        // An unknown conversation id yields an empty summary, so conversationLabel falls back to
        // its default label.
        label = voicedisplay::conversationLabel(m_conversations.summaries().value(m_voice.activeConversationId()));
    }
    // Any other scope, including none, leaves the label empty.
    if (label == m_placeLabel)
        return;
    m_placeLabel = label;
    emit placeLabelChanged();
}

void VoiceSessionView::rebuildBadge()
{
    // Converted to a map so it can be compared with the cached value and handed to QML as is.
    const QVariantMap badge =
        voicedisplay::voiceBadge(m_voice.activeScope(), m_voice.connecting(), m_voice.connectionQuality()).toVariant();
    if (badge == m_voiceBadge)
        return;
    m_voiceBadge = badge;
    emit voiceBadgeChanged();
}

void VoiceSessionView::rebuildServerMute()
{
    const QString serverId = sessionServerId();
    // Without a session server the user is never shown as server-muted.
    const bool muted = !serverId.isEmpty() && voicerules::isServerMuted(m_workspace, serverId, ownUserId());
    if (muted == m_serverMuted)
        return;
    m_serverMuted = muted;
    emit serverMutedChanged();
}

void VoiceSessionView::toggleMute() { run(m_actions.toggleMute); }
void VoiceSessionView::toggleDeafen() { run(m_actions.toggleDeafen); }
void VoiceSessionView::leave() { run(m_actions.leave); }
void VoiceSessionView::leaveStage() { run(m_actions.leaveStage); }

void VoiceSessionView::join(const QString &channelId)
{
    // An empty channel id is ignored, as is an unset join action.
    if (m_actions.join && !channelId.isEmpty())
        m_actions.join(channelId);
}

} // namespace mirvane
