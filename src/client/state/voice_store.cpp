#include "client/state/voice_store.h"

#include "client/state/record_patch.h"

namespace mirvane {

VoiceStore::VoiceStore(QObject *parent) : QObject(parent) {}

RecordListMap *VoiceStore::activeSnapshots(QString *key)
{
    if (m_activeScope == u"channel" && !m_activeChannelId.isEmpty()) {
        *key = m_activeChannelId;
        return &m_channelParticipants;
    }
    if (m_activeScope == u"conversation" && !m_activeConversationId.isEmpty()) {
        *key = m_activeConversationId;
        return &m_conversationParticipants;
    }
    return nullptr;
}

void VoiceStore::emitSnapshotsChanged(const RecordListMap *snapshots)
{
    if (snapshots == &m_channelParticipants)
        emit channelParticipantsChanged();
    else if (snapshots == &m_conversationParticipants)
        emit conversationParticipantsChanged();
}

template <typename Edit>
void VoiceStore::editActiveRoom(Edit edit)
{
    RecordList participants = m_participants;
    if (edit(participants)) {
        m_participants = participants;
        emit participantsChanged();
    }
    QString key;
    RecordListMap *snapshots = activeSnapshots(&key);
    if (!snapshots)
        return;
    const auto found = snapshots->constFind(key);
    if (found == snapshots->constEnd()) {
        snapshots->insert(key, m_participants);
        emitSnapshotsChanged(snapshots);
        return;
    }
    RecordList snapshot = *found;
    if (edit(snapshot)) {
        snapshots->insert(key, snapshot);
        emitSnapshotsChanged(snapshots);
    }
}

void VoiceStore::setRoom(QObject *room)
{
    if (m_room == room)
        return;
    m_room = room;
    emit roomChanged();
}

void VoiceStore::setScope(const QString &scope, const QString &channelId, const QString &conversationId)
{
    assignField(this, m_activeScope, scope, &VoiceStore::activeScopeChanged);
    assignField(this, m_activeChannelId, channelId, &VoiceStore::activeChannelIdChanged);
    assignField(this, m_activeConversationId, conversationId, &VoiceStore::activeConversationIdChanged);
}

void VoiceStore::setActiveChannel(const QString &channelId)
{
    setScope(channelId.isEmpty() ? QString() : QStringLiteral("channel"), channelId, QString());
}

void VoiceStore::setActiveConversation(const QString &conversationId)
{
    setScope(conversationId.isEmpty() ? QString() : QStringLiteral("conversation"), QString(), conversationId);
}

void VoiceStore::setParticipants(const RecordList &participants)
{
    m_participants = participants;
    emit participantsChanged();
    QString key;
    if (RecordListMap *snapshots = activeSnapshots(&key)) {
        snapshots->insert(key, participants);
        emitSnapshotsChanged(snapshots);
    }
}

namespace {

bool setSnapshots(RecordListMap &snapshots, const QStringList &ids, const RecordListMap &listsById)
{
    for (const QString &id : ids)
        snapshots.insert(id, listsById.value(id));
    return !ids.isEmpty();
}

// Removes the user's entry and appends the participant.
bool upsertEntry(RecordList &list, const QJsonObject &participant)
{
    removeEntries(list, u"userId", recordId(participant, u"userId"));
    list.append(participant);
    return true;
}

} // namespace

void VoiceStore::setChannelParticipantsSnapshot(const QStringList &channelIds, const RecordListMap &listsById)
{
    if (setSnapshots(m_channelParticipants, channelIds, listsById))
        emit channelParticipantsChanged();
}

void VoiceStore::setConversationParticipantsSnapshot(const QStringList &conversationIds,
                                                     const RecordListMap &listsById)
{
    if (setSnapshots(m_conversationParticipants, conversationIds, listsById))
        emit conversationParticipantsChanged();
}

void VoiceStore::updateParticipant(const QString &userId, const QJsonObject &patch)
{
    editActiveRoom([&](RecordList &list) { return patchEntries(list, u"userId", userId, patch); });
}

void VoiceStore::addParticipant(const QJsonObject &participant)
{
    editActiveRoom([&](RecordList &list) { return upsertEntry(list, participant); });
}

void VoiceStore::removeParticipant(const QString &userId)
{
    editActiveRoom([&](RecordList &list) { return removeEntries(list, u"userId", userId); });
    ScreenShareList shares = m_screenShares;
    if (shares.removeIf([&](const ScreenShareEntry &share) { return share.userId == userId; }) > 0) {
        m_screenShares = std::move(shares);
        emit screenSharesChanged();
    }
    if (m_activeScreenShareUserId == userId)
        setActiveScreenShareUserId(QString());
}

void VoiceStore::upsertChannelParticipant(const QString &channelId, const QJsonObject &participant)
{
    upsertEntry(m_channelParticipants[channelId], participant);
    emit channelParticipantsChanged();
}

void VoiceStore::removeChannelParticipant(const QString &channelId, const QString &userId)
{
    const auto it = m_channelParticipants.find(channelId);
    if (it != m_channelParticipants.end() && removeEntries(*it, u"userId", userId))
        emit channelParticipantsChanged();
}

void VoiceStore::upsertConversationParticipant(const QString &conversationId, const QJsonObject &participant)
{
    upsertEntry(m_conversationParticipants[conversationId], participant);
    emit conversationParticipantsChanged();
}

void VoiceStore::removeConversationParticipant(const QString &conversationId, const QString &userId)
{
    const auto it = m_conversationParticipants.find(conversationId);
    if (it != m_conversationParticipants.end() && removeEntries(*it, u"userId", userId))
        emit conversationParticipantsChanged();
}

void VoiceStore::updateUserProfile(const QString &userId, const QJsonObject &patch)
{
    if (patchEntries(m_participants, u"userId", userId, patch))
        emit participantsChanged();
    const auto patchAll = [&](RecordListMap &snapshots) {
        bool changed = false;
        for (auto it = snapshots.begin(); it != snapshots.end(); ++it)
            changed |= patchEntries(it.value(), u"userId", userId, patch);
        return changed;
    };
    if (patchAll(m_channelParticipants))
        emit channelParticipantsChanged();
    if (patchAll(m_conversationParticipants))
        emit conversationParticipantsChanged();
    const QJsonValue displayName = patch.value(u"displayName");
    if (displayName.isString()) {
        bool changed = false;
        for (ScreenShareEntry &share : m_screenShares) {
            if (share.userId == userId && share.displayName != displayName.toString()) {
                share.displayName = displayName.toString();
                changed = true;
            }
        }
        if (changed)
            emit screenSharesChanged();
    }
}

void VoiceStore::setMuted(bool muted)
{
    assignField(this, m_isMuted, muted, &VoiceStore::isMutedChanged);
}

void VoiceStore::setSessionPublishCapabilities(bool canPublishMicrophone, bool canShareScreen)
{
    assignField(this, m_canPublishMicrophone, canPublishMicrophone, &VoiceStore::canPublishMicrophoneChanged);
    assignField(this, m_canShareScreen, canShareScreen, &VoiceStore::canShareScreenChanged);
}

void VoiceStore::setManualMutePreference(bool muted)
{
    assignField(this, m_manualMutePreference, muted, &VoiceStore::manualMutePreferenceChanged);
}

void VoiceStore::setPushToTalkPressed(bool pressed)
{
    assignField(this, m_pushToTalkPressed, pressed, &VoiceStore::pushToTalkPressedChanged);
}

void VoiceStore::setDeafened(bool deafened)
{
    assignField(this, m_isDeafened, deafened, &VoiceStore::isDeafenedChanged);
}

void VoiceStore::setConnecting(bool connecting)
{
    assignField(this, m_connecting, connecting, &VoiceStore::connectingChanged);
}

void VoiceStore::setConnectionQuality(const QString &quality)
{
    assignField(this, m_connectionQuality, quality, &VoiceStore::connectionQualityChanged);
}

void VoiceStore::setScreenShares(const ScreenShareList &shares)
{
    assignField(this, m_screenShares, shares, &VoiceStore::screenSharesChanged);
    const bool stillShared = std::any_of(shares.cbegin(), shares.cend(), [&](const ScreenShareEntry &share) {
        return share.userId == m_activeScreenShareUserId;
    });
    if (!stillShared)
        setActiveScreenShareUserId(QString());
}

void VoiceStore::setActiveScreenShareUserId(const QString &userId)
{
    assignField(this, m_activeScreenShareUserId, userId, &VoiceStore::activeScreenShareUserIdChanged);
}

void VoiceStore::setScreenShareStarting(bool starting)
{
    assignField(this, m_screenShareStarting, starting, &VoiceStore::screenShareStartingChanged);
}

void VoiceStore::setScreenSharePreferences(const ScreenSharePreferences &preferences)
{
    assignField(this, m_screenSharePreferences, preferences, &VoiceStore::screenSharePreferencesChanged);
}

void VoiceStore::resetConnection()
{
    setScope(QString(), QString(), QString());
    setRoom(nullptr);
    if (!m_participants.isEmpty()) {
        m_participants.clear();
        emit participantsChanged();
    }
    setMuted(false);
    setSessionPublishCapabilities(false, false);
    setManualMutePreference(false);
    setPushToTalkPressed(false);
    setDeafened(false);
    setConnecting(false);
    setConnectionQuality(QStringLiteral("unknown"));
    setScreenShares({});
    setActiveScreenShareUserId(QString());
    setScreenShareStarting(false);
    setScreenSharePreferences({});
}

void VoiceStore::resetAll()
{
    resetConnection();
    if (!m_channelParticipants.isEmpty()) {
        m_channelParticipants.clear();
        emit channelParticipantsChanged();
    }
    if (!m_conversationParticipants.isEmpty()) {
        m_conversationParticipants.clear();
        emit conversationParticipantsChanged();
    }
}

} // namespace mirvane
