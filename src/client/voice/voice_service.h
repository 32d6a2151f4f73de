#pragma once
#include "client/api/api_types.h"
#include "client/app/voice_actions.h"
#include "client/voice/media_room.h"
#include "client/voice/voice_resume.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace mirvane {

class KeyValueStorage;
class RestTransport;
class SettingsStore;
class SpeakingMonitor;
class ToastStore;
class VoiceStore;
class WorkspaceStore;

struct VoiceServiceDependencies {
    RestTransport &rest;
    VoiceStore &voice;
    WorkspaceStore &workspace;
    SettingsStore &settings;
    ToastStore &toasts;
    KeyValueStorage &runStorage; // per-run: the resume record
    VoiceMedia &media;
    // The signed-in user record, if any.
    std::function<std::optional<QJsonObject>()> signedInUser;
};

// The voice session: one media room at a time for a voice channel or a conversation,
// the microphone with its noise suppression and on/off rules, remote audio at each
// user's volume, and the participant lists the views show. Everything runs on the
// client thread; after every wait a flow checks that its room is still the current one.
class VoiceService final : public QObject, public VoiceActions {
    Q_OBJECT
public:
    explicit VoiceService(VoiceServiceDependencies dependencies, QObject *parent = nullptr);
    ~VoiceService() override;

    // VoiceActions
    QCoro::Task<void> leaveVoiceChannel() override { return leaveActiveVoiceSession(); }
    QCoro::Task<bool> joinVoiceChannel(QString channelId) override;
    QCoro::Task<void> syncServerVoiceMuteState(QString serverId, bool isMuted) override;
    QCoro::Task<void> refreshConversationVoiceParticipants(QString conversationId) override;
    QCoro::Task<void> loadConversationVoiceParticipants(QStringList conversationIds) override;

    QCoro::Task<void> joinConversationVoice(QString conversationId);
    QCoro::Task<void> leaveConversationVoice() { return leaveActiveVoiceSession(); }
    QCoro::Task<void> leaveActiveVoiceSession();
    QCoro::Task<void> toggleDeafen();
    QCoro::Task<void> toggleMute();
    QCoro::Task<void> setPushToTalkActive(bool pressed);
    // POST .../voice/ping; the outcome goes to the caller.
    QCoro::Task<ApiOutcome> pingConversationVoice(QString conversationId);
    std::optional<VoiceResume> readResume() const;
    // "Call" in a conversation: join its voice room unless in it already, ring the other
    // members, reload who is in the room and say so; a failed ring shows its error.
    QCoro::Task<void> callConversation(QString conversationId, bool isGroup);

    // The microphone enable sync and the pipeline refresh; callers may wait on them.
    QCoro::Task<void> syncMicrophoneEnabled();
    QCoro::Task<QString> refreshMicrophonePipeline();

    MediaRoom *room() const { return m_room.get(); }

    // Screen sharing in a voice channel; `silent` keeps the success toasts back.
    QCoro::Task<void> startScreenShare(bool silent = false);
    QCoro::Task<void> stopScreenShare(bool silent = false);
    // Stop and start again silently (new settings, another source).
    QCoro::Task<void> restartScreenShare();
    // Rebuilds the store's share entries and the participants' share flags from the room.
    void refreshScreenShares();
    // Asks the user for the surface to share; nullopt when they backed out. Without a
    // picker the room captures its default screen.
    using ScreenSourcePicker = std::function<QCoro::Task<std::optional<ScreenSource>>()>;
    void setScreenSourcePicker(ScreenSourcePicker picker) { m_pickSource = std::move(picker); }

    // For the views: the same operations, not waited for.
    Q_INVOKABLE void switchMute() { toggleMute(); }
    Q_INVOKABLE void switchDeafen() { toggleDeafen(); }
    Q_INVOKABLE void leave() { leaveActiveVoiceSession(); }
    Q_INVOKABLE void joinConversation(const QString &conversationId) { joinConversationVoice(conversationId); }
    Q_INVOKABLE void call(const QString &conversationId, bool isGroup) { callConversation(conversationId, isGroup); }
    Q_INVOKABLE void shareScreen() { startScreenShare(); }
    Q_INVOKABLE void endScreenShare() { stopScreenShare(); }
    Q_INVOKABLE void switchScreenShare() { restartScreenShare(); }
    // Stores the choices with their derived hint; while the own share runs (and no start
    // is under way) it restarts so they apply.
    Q_INVOKABLE void setScreenSharePreferences(const QString &resolution, int frameRate, bool includeAudio);

signals:
    void enableSyncFinished();
    void pipelineRefreshFinished(const QString &error);

private:
    enum class Scope { Channel, Conversation };

    // Join and leave.
    QCoro::Task<void> join(Scope scope, QString roomId);
    QCoro::Task<bool> runJoin(Scope scope, QString roomId, quint64 attempt);
    void failJoin(Scope scope, const QString &roomId, MediaRoom *room, const QString &reason);
    void postLeave(Scope scope, const QString &roomId);
    bool isCurrent(MediaRoom *room, quint64 attempt) const;
    void dropRoom();

    // Room events.
    void subscribe(MediaRoom *room);
    void onParticipantConnected(const QString &identity);
    void onParticipantDisconnected(const QString &identity);
    void onActiveSpeakersChanged(const QStringList &identities);
    void onDisconnected();
    void refreshFlags(const QString &identity);
    void addRoomParticipant(const RoomParticipant &participant);
    void refreshScreenSharesWithout(const QString &leaving);

    // Remote audio.
    void attachAudio(const QString &identity, TrackSource source, QSet<QString> &outputs);
    void detachAudio(const QString &identity, TrackSource source, QSet<QString> &outputs);
    void attachMicrophoneAudio(const QString &identity);
    void attachScreenShareAudio(const QString &identity);
    void detachMicrophoneAudio(const QString &identity);
    void detachScreenShareAudio(const QString &identity);
    void detachAllAudio();
    void applyVolume(const QString &identity);
    void reapplyVolumes();

    // Microphone.
    QCoro::Task<QString> startMicrophone(MediaRoom *room);
    QCoro::Task<QString> publishOrRebuild(MediaRoom *room);
    QCoro::Task<void> applyWantedMicrophone(MediaRoom *room, bool enabled);
    bool wantedMicrophoneEnabled() const;
    void releaseMicrophone(MediaRoom *room);
    void resetMicrophoneState();
    void startSpeakingMonitor();
    void stopSpeakingMonitor();
    void markLocal(bool muted, std::optional<bool> speaking);
    void onVoiceActivationModeChanged();
    void onNoiseSuppressionChanged();

    // Rules.
    QString ownUserId() const;
    QString sessionServerId() const;
    bool sessionServerMuted() const;

    VoiceServiceDependencies m;
    std::unique_ptr<MediaRoom> m_room;
    quint64 m_attempt = 0; // changes at every join and leave
    SpeakingMonitor *m_speakingMonitor = nullptr;

    LocalAudioTrackPtr m_localTrack;
    LocalAudioTrackPtr m_publishedTrack; // what the microphone publication carries
    bool m_published = false;
    LocalAudioTrackPtr m_processedTrack;
    std::optional<bool> m_publishedNoiseSuppression;
    bool m_pendingPipelineRefresh = false;
    bool m_pipelineRefreshRunning = false;
    bool m_pendingEnableSync = false;
    bool m_enableSyncRunning = false;
    std::optional<bool> m_appliedMicrophoneEnabled;
    bool m_manualMute = false;
    bool m_pushToTalkPressed = false;

    ScreenSourcePicker m_pickSource;

    QSet<QString> m_microphoneOutputs;
    QSet<QString> m_screenShareOutputs;
};

} // namespace mirvane
