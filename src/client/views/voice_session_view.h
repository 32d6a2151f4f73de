#pragma once
#include "client/state/record_list_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

namespace mirvane {

class AuthStore;
class ConversationStore;
class SettingsStore;
class VoiceStore;
class WorkspaceStore;

// What the views may ask of the voice session; none of it is waited for (failures
// reach the user as the session's own toasts).
struct VoiceSessionActions {
    std::function<void()> toggleMute;
    std::function<void()> toggleDeafen;
    std::function<void()> leave;
    // Leaving from the voice stage: back to the server's text channel first.
    std::function<void()> leaveStage;
    // Selecting a voice channel joins it.
    std::function<void(const QString &channelId)> join;
    // The own screen share; a preference change restarts a running share.
    std::function<void()> startScreenShare;
    std::function<void()> stopScreenShare;
    std::function<void()> restartScreenShare;
    std::function<void(const QString &resolution, int frameRate, bool includeAudio)> setScreenSharePreferences;
};

// The voice session as the voice stage and the user panel show it, worked out in C++
// from the voice, workspace, settings, conversation and auth stores: one card per
// participant (in the session's order) with its speaking, mute, deafen and connection
// state, the place label and the voice connection badge. Views reach it as
// "VoiceSession"; the raw session state stays on "Voice".
class VoiceSessionView : public QObject {
    Q_OBJECT
    // Cards {userId, displayName, avatarUrl, initial, avatarColor, isSelf, isMuted,
    // isSpeaking, speaking, locallyMuted, isDeafened, connectionQuality, stateKey,
    // isScreenSharing}; isDeafened and connectionQuality are known for oneself only.
    Q_PROPERTY(mirvane::RecordListModel *participants READ participants CONSTANT)
    Q_PROPERTY(bool inSession READ inSession NOTIFY sessionChanged)
    Q_PROPERTY(QString placeLabel READ placeLabel NOTIFY placeLabelChanged)
    Q_PROPERTY(QVariantMap voiceBadge READ voiceBadge NOTIFY voiceBadgeChanged)
    // Server-muted in the session's server: the microphone cannot be turned on.
    Q_PROPERTY(bool serverMuted READ serverMuted NOTIFY serverMutedChanged)
    // The screen share state of the session (see screen_share_display.h).
    Q_PROPERTY(QVariantMap screenShare READ screenShare NOTIFY screenShareChanged)
public:
    struct Stores {
        VoiceStore &voice;
        WorkspaceStore &workspace;
        SettingsStore &settings;
        ConversationStore &conversations;
        AuthStore &auth;
    };
    VoiceSessionView(Stores stores, VoiceSessionActions actions, QObject *parent = nullptr);

    RecordListModel *participants() { return &m_participants; }
    bool inSession() const;
    QString placeLabel() const { return m_placeLabel; }
    QVariantMap voiceBadge() const { return m_voiceBadge; }
    bool serverMuted() const { return m_serverMuted; }
    QVariantMap screenShare() const { return m_screenShare; }

    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleDeafen();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void leaveStage();
    Q_INVOKABLE void join(const QString &channelId);
    Q_INVOKABLE void startScreenShare();
    Q_INVOKABLE void stopScreenShare();
    Q_INVOKABLE void restartScreenShare();
    Q_INVOKABLE void setScreenSharePreferences(const QString &resolution, int frameRate, bool includeAudio);
    // Shows a participant's share in the centre (empty: back to the channel).
    Q_INVOKABLE void watchScreenShare(const QString &userId);
    // Asks the workspace to open the stream settings dialog.
    Q_INVOKABLE void openScreenShareSettings() { emit screenShareSettingsRequested(); }

signals:
    void sessionChanged();
    void placeLabelChanged();
    void voiceBadgeChanged();
    void serverMutedChanged();
    void screenShareChanged();
    void screenShareSettingsRequested();

private:
    QString sessionServerId() const;
    QString ownUserId() const;
    void rebuildCards();
    void rebuildPlace();
    void rebuildBadge();
    void rebuildServerMute();
    void rebuildScreenShare();

    VoiceStore &m_voice;
    WorkspaceStore &m_workspace;
    SettingsStore &m_settings;
    ConversationStore &m_conversations;
    AuthStore &m_auth;
    VoiceSessionActions m_actions;
    RecordListModel m_participants{this, QStringLiteral("userId")};
    QString m_placeLabel;
    QVariantMap m_voiceBadge;
    bool m_serverMuted = false;
    QVariantMap m_screenShare;
};

} // namespace mirvane
