#pragma once
#include "client/state/store_types.h"

#include <QObject>
#include <QPointer>

namespace mirvane {

// One participant's screen share in the current room.
struct ScreenShareEntry {
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString surfaceLabel MEMBER surfaceLabel)
    Q_PROPERTY(bool isLocal MEMBER isLocal)
    Q_PROPERTY(bool hasVideoTrack MEMBER hasVideoTrack)
    Q_PROPERTY(bool hasAudioTrack MEMBER hasAudioTrack)
public:
    QString userId;
    QString displayName;
    QString label;
    QString surfaceLabel;
    bool isLocal = false;
    // The room hands frames and audio out by identity, so the entry only says whether
    // the share's video (until it arrives: no) and screen audio tracks are here.
    bool hasVideoTrack = false;
    bool hasAudioTrack = false;

    friend bool operator==(const ScreenShareEntry &a, const ScreenShareEntry &b)
    {
        return a.userId == b.userId && a.displayName == b.displayName && a.label == b.label
            && a.surfaceLabel == b.surfaceLabel && a.isLocal == b.isLocal && a.hasVideoTrack == b.hasVideoTrack
            && a.hasAudioTrack == b.hasAudioTrack;
    }
};
using ScreenShareList = QList<ScreenShareEntry>;

// The user's screen share choices; not persisted.
struct ScreenSharePreferences {
    Q_GADGET
    Q_PROPERTY(QString resolution MEMBER resolution)
    Q_PROPERTY(int frameRate MEMBER frameRate)
    Q_PROPERTY(bool includeAudio MEMBER includeAudio)
    Q_PROPERTY(QString contentHint MEMBER contentHint)
public:
    QString resolution = QStringLiteral("1080p");
    int frameRate = 30;
    bool includeAudio = false;
    QString contentHint = QStringLiteral("text");

    friend bool operator==(const ScreenSharePreferences &, const ScreenSharePreferences &) = default;
};

// What the views know about voice: the session's scope and room, its participants,
// who is in every voice channel and conversation room, and the own microphone,
// deafen, connection and screen share state. Participants are voice participant
// records {userId, displayName, avatarUrl, isMuted, isSpeaking, isScreenSharing,
// screenShareLabel}.
class VoiceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeScope READ activeScope NOTIFY activeScopeChanged)
    Q_PROPERTY(QString activeChannelId READ activeChannelId NOTIFY activeChannelIdChanged)
    Q_PROPERTY(QString activeConversationId READ activeConversationId NOTIFY activeConversationIdChanged)
    Q_PROPERTY(QObject *room READ room NOTIFY roomChanged)
    Q_PROPERTY(mirvane::RecordList participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(mirvane::RecordListMap channelParticipants READ channelParticipants NOTIFY channelParticipantsChanged)
    Q_PROPERTY(mirvane::RecordListMap conversationParticipants READ conversationParticipants NOTIFY
                   conversationParticipantsChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool canPublishMicrophone READ canPublishMicrophone NOTIFY canPublishMicrophoneChanged)
    Q_PROPERTY(bool canShareScreen READ canShareScreen NOTIFY canShareScreenChanged)
    Q_PROPERTY(bool manualMutePreference READ manualMutePreference NOTIFY manualMutePreferenceChanged)
    Q_PROPERTY(bool pushToTalkPressed READ pushToTalkPressed NOTIFY pushToTalkPressedChanged)
    Q_PROPERTY(bool isDeafened READ isDeafened NOTIFY isDeafenedChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(QString connectionQuality READ connectionQuality NOTIFY connectionQualityChanged)
    Q_PROPERTY(mirvane::ScreenShareList screenShares READ screenShares NOTIFY screenSharesChanged)
    Q_PROPERTY(QString activeScreenShareUserId READ activeScreenShareUserId NOTIFY activeScreenShareUserIdChanged)
    Q_PROPERTY(bool screenShareStarting READ screenShareStarting NOTIFY screenShareStartingChanged)
    Q_PROPERTY(mirvane::ScreenSharePreferences screenSharePreferences READ screenSharePreferences NOTIFY
                   screenSharePreferencesChanged)
public:
    explicit VoiceStore(QObject *parent = nullptr);

    QString activeScope() const { return m_activeScope; }
    QString activeChannelId() const { return m_activeChannelId; }
    QString activeConversationId() const { return m_activeConversationId; }
    QObject *room() const { return m_room; }
    const RecordList &participants() const { return m_participants; }
    const RecordListMap &channelParticipants() const { return m_channelParticipants; }
    const RecordListMap &conversationParticipants() const { return m_conversationParticipants; }
    bool isMuted() const { return m_isMuted; }
    bool canPublishMicrophone() const { return m_canPublishMicrophone; }
    bool canShareScreen() const { return m_canShareScreen; }
    bool manualMutePreference() const { return m_manualMutePreference; }
    bool pushToTalkPressed() const { return m_pushToTalkPressed; }
    bool isDeafened() const { return m_isDeafened; }
    bool connecting() const { return m_connecting; }
    QString connectionQuality() const { return m_connectionQuality; }
    const ScreenShareList &screenShares() const { return m_screenShares; }
    QString activeScreenShareUserId() const { return m_activeScreenShareUserId; }
    bool screenShareStarting() const { return m_screenShareStarting; }
    const ScreenSharePreferences &screenSharePreferences() const { return m_screenSharePreferences; }

    void setRoom(QObject *room);
    // An empty id leaves voice (no scope).
    void setActiveChannel(const QString &channelId);
    void setActiveConversation(const QString &conversationId);
    // Also stored as the snapshot of the active channel or conversation.
    void setParticipants(const RecordList &participants);
    // For every id: the list given for it, or an empty list.
    void setChannelParticipantsSnapshot(const QStringList &channelIds, const RecordListMap &listsById);
    void setConversationParticipantsSnapshot(const QStringList &conversationIds, const RecordListMap &listsById);
    void updateParticipant(const QString &userId, const QJsonObject &patch);
    void addParticipant(const QJsonObject &participant);
    void removeParticipant(const QString &userId);
    void upsertChannelParticipant(const QString &channelId, const QJsonObject &participant);
    void removeChannelParticipant(const QString &channelId, const QString &userId);
    void upsertConversationParticipant(const QString &conversationId, const QJsonObject &participant);
    void removeConversationParticipant(const QString &conversationId, const QString &userId);
    // Patches the user everywhere; screen shares take only `displayName`.
    void updateUserProfile(const QString &userId, const QJsonObject &patch);
    void setMuted(bool muted);
    void setSessionPublishCapabilities(bool canPublishMicrophone, bool canShareScreen);
    void setManualMutePreference(bool muted);
    void setPushToTalkPressed(bool pressed);
    void setDeafened(bool deafened);
    void setConnecting(bool connecting);
    void setConnectionQuality(const QString &quality);
    // Also clears the active share when its user no longer has an entry.
    void setScreenShares(const ScreenShareList &shares);
    void setActiveScreenShareUserId(const QString &userId);
    void setScreenShareStarting(bool starting);
    void setScreenSharePreferences(const ScreenSharePreferences &preferences);
    // The end of a session: everything initial except the participant snapshots.
    void resetConnection();
    // Sign-out: everything initial.
    void resetAll();

signals:
    void activeScopeChanged();
    void activeChannelIdChanged();
    void activeConversationIdChanged();
    void roomChanged();
    void participantsChanged();
    void channelParticipantsChanged();
    void conversationParticipantsChanged();
    void isMutedChanged();
    void canPublishMicrophoneChanged();
    void canShareScreenChanged();
    void manualMutePreferenceChanged();
    void pushToTalkPressedChanged();
    void isDeafenedChanged();
    void connectingChanged();
    void connectionQualityChanged();
    void screenSharesChanged();
    void activeScreenShareUserIdChanged();
    void screenShareStartingChanged();
    void screenSharePreferencesChanged();

private:
    // The snapshot map and key of the session's room; null map when not in voice.
    RecordListMap *activeSnapshots(QString *key);
    void emitSnapshotsChanged(const RecordListMap *snapshots);
    void setScope(const QString &scope, const QString &channelId, const QString &conversationId);
    // Applies `edit` to the participants and to the active room's snapshot (built
    // from the participants when missing).
    template <typename Edit>
    void editActiveRoom(Edit edit);

    QString m_activeScope;
    QString m_activeChannelId;
    QString m_activeConversationId;
    QPointer<QObject> m_room;
    RecordList m_participants;
    RecordListMap m_channelParticipants;
    RecordListMap m_conversationParticipants;
    bool m_isMuted = false;
    bool m_canPublishMicrophone = false;
    bool m_canShareScreen = false;
    bool m_manualMutePreference = false;
    bool m_pushToTalkPressed = false;
    bool m_isDeafened = false;
    bool m_connecting = false;
    QString m_connectionQuality = QStringLiteral("unknown");
    ScreenShareList m_screenShares;
    QString m_activeScreenShareUserId;
    bool m_screenShareStarting = false;
    ScreenSharePreferences m_screenSharePreferences;
};

} // namespace mirvane
