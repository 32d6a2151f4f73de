// Screen sharing: start, stop and restart the own share, and the share entries the
// views show.
#include "client/voice/voice_service.h"

#include "client/api/json_read.h"
#include "client/i18n/translate.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/voice/screen_share_options.h"

#include <QJsonValue>
#include <QVariantMap>

namespace mirvane {

namespace {

bool hasTrack(const RoomParticipant &participant, TrackSource source, bool isAudio, bool needsMedia)
{
    for (const RoomTrack &track : participant.tracks) {
        // With needsMedia set, the track must also be subscribed, so a remote share that is
        // published but not yet received gives false.
        if (track.source == source && track.isAudio == isAudio && (!needsMedia || track.subscribed))
            return true;
    }
    return false;
}

ScreenShareEntry shareEntry(const RoomParticipant &participant, bool isLocal, const QString &surface)
{
    ScreenShareEntry entry;
    entry.userId = participant.identity;
    // An empty room name falls back to the identity.
    entry.displayName = participant.name.isEmpty() ? participant.identity : participant.name;
    entry.surfaceLabel = screenshare::surfaceLabel(surface);
    entry.label = i18n::translate(QStringLiteral("voice.screenShare.label"),
                                  QVariantMap{{QStringLiteral("value"), entry.surfaceLabel}});
    entry.isLocal = isLocal;
    // A remote track counts once its media is here; a local one once published.
    entry.hasVideoTrack = hasTrack(participant, TrackSource::ScreenShare, false, !isLocal);
    entry.hasAudioTrack = hasTrack(participant, TrackSource::ScreenShareAudio, true, !isLocal);
    return entry;
}

} // namespace

void VoiceService::refreshScreenShares()
{
    refreshScreenSharesWithout(QString());
}

// Rebuilds the share list from the room's current state, then brings each store participant's
// isScreenSharing and screenShareLabel in line with it. `leaving` is excluded from both steps; an
// empty string excludes no one.
void VoiceService::refreshScreenSharesWithout(const QString &leaving)
{
    if (!m_room)
        return;
    ScreenShareList shares;
    const RoomParticipant local = m_room->localParticipant();
    // The own share is listed while the room reports sharing enabled or a local screen-share video
    // track still exists.
    if (m_room->isScreenShareEnabled() || hasTrack(local, TrackSource::ScreenShare, false, false))
        shares << shareEntry(local, true, m_room->localScreenShareSurface());
    for (const RoomParticipant &remote : m_room->remoteParticipants()) {
        // The room says nothing about a remote track's surface.
        if (remote.identity != leaving && hasTrack(remote, TrackSource::ScreenShare, false, false))
            shares << shareEntry(remote, false, QString());
    }
    m.voice.setScreenShares(shares);

    // A copy: each update below replaces the store's list.
    const QList<QJsonObject> participants = m.voice.participants();
    for (const QJsonObject &participant : participants) {
        const QString userId = json::text(participant, u"userId");
        QJsonValue label(QJsonValue::Null);
        for (const ScreenShareEntry &share : shares) {
            if (share.userId == userId)
                label = share.surfaceLabel;
        }
        const bool sharing = !label.isNull();
        // Participants whose flag and label already match get no patch, so an unchanged share list
        // causes no store updates.
        if (json::boolean(participant, u"isScreenSharing") == sharing
            && participant.value(u"screenShareLabel") == label)
            continue;
        QJsonObject patch;
        patch.insert(QStringLiteral("isScreenSharing"), sharing);
        patch.insert(QStringLiteral("screenShareLabel"), label);
        m.voice.updateParticipant(userId, patch);
    }
}

QCoro::Task<void> VoiceService::startScreenShare(bool silent)
{
    MediaRoom *room = m_room.get();
    // Sharing needs a channel session: a conversation, or a session with no channel, gets an info
    // toast and nothing else.
    if (!room || m.voice.activeScope() != QLatin1String("channel") || m.voice.activeChannelId().isEmpty()) {
        m.toasts.info(i18n::translate(QStringLiteral("voice.screenShare.requireVoice")));
        co_return;
    }
    if (!m.voice.canShareScreen()) {
        m.toasts.info(i18n::translate(QStringLiteral("voice.screenShare.notAllowed")));
        co_return;
    }
    if (!room->canCaptureDisplay()) {
        m.toasts.error(i18n::translate(QStringLiteral("voice.screenShare.unsupported")));
        co_return;
    }

    // After each await, these two values let the coroutine tell that the service was destroyed or
    // the session changed. In either case it returns at once.
    QPointer<VoiceService> self(this);
    const quint64 attempt = m_attempt;
    const ScreenSharePreferences preferences = screenshare::withDerivedHint(m.voice.screenSharePreferences());
    // The derived preferences are stored first, so the store and the capture options below use the
    // same values.
    m.voice.setScreenSharePreferences(preferences);
    m.voice.setScreenShareStarting(true);

    // Without a picker, or when the room picks its own source, a default source is used and no
    // picker is shown.
    std::optional<ScreenSource> source = ScreenSource{};
    if (m_pickSource && !room->picksOwnSource()) {
        // A local copy keeps the picker alive across the await even if m_pickSource changes
        // meanwhile.
        ScreenSourcePicker pick = m_pickSource;
        source = co_await pick();
        if (!self || !isCurrent(room, attempt))
            co_return;
    }
    // The error starts as the cancel value, so a picker that returns no source ends like a user
    // cancellation, with no toast.
    QString error = screenShareCancelled();
    if (source) {
        const ScreenShareCapture capture = screenshare::captureOptions(preferences, *source);
        const ScreenSharePublish publish = screenshare::publishOptions(preferences);
        error = co_await room->setScreenShareEnabled(true, capture, publish);
        if (!self || !isCurrent(room, attempt))
            co_return;
    }

    if (error.isEmpty()) {
        refreshScreenShares();
        m.voice.setActiveScreenShareUserId(room->localParticipant().identity);
        if (!silent)
            m.toasts.success(i18n::translate(QStringLiteral("voice.screenShare.started")));
    } else if (error != screenShareCancelled()) {
        qWarning().noquote() << "[voice] screen share start failed:" << error;
        m.toasts.error(i18n::translate(QStringLiteral("voice.screenShare.startFailed")));
    }
    m.voice.setScreenShareStarting(false);
}

QCoro::Task<void> VoiceService::stopScreenShare(bool silent)
{
    MediaRoom *room = m_room.get();
    if (!room)
        co_return;
    // When nothing is shared, the entries are only resynced; this covers a capture that has
    // already ended without a stop call.
    if (!room->isScreenShareEnabled() && !hasTrack(room->localParticipant(), TrackSource::ScreenShare, false, false)) {
        refreshScreenShares();
        co_return;
    }
    QPointer<VoiceService> self(this);
    const quint64 attempt = m_attempt;
    const ScreenShareCapture noCapture;
    const ScreenSharePublish noPublish;
    const QString error = co_await room->setScreenShareEnabled(false, noCapture, noPublish);
    if (!self || !isCurrent(room, attempt))
        co_return;
    // A stop error is only logged; the entries are still rebuilt from whatever the room reports
    // afterwards.
    if (!error.isEmpty())
        qWarning().noquote() << "[voice] screen share stop:" << error;
    refreshScreenShares();
    if (!silent)
        m.toasts.info(i18n::translate(QStringLiteral("voice.screenShare.stopped")));
}

QCoro::Task<void> VoiceService::restartScreenShare()
{
    QPointer<VoiceService> self(this);
    // Both steps run silently, so a restart shows no toasts. The pointer check covers the service
    // being destroyed during the stop.
    co_await stopScreenShare(true);
    if (!self)
        co_return;
    co_await startScreenShare(true);
}

void VoiceService::setScreenSharePreferences(const QString &resolution, int frameRate, bool includeAudio)
{
    ScreenSharePreferences preferences;
    preferences.resolution = resolution;
    preferences.frameRate = frameRate;
    preferences.includeAudio = includeAudio;
    m.voice.setScreenSharePreferences(screenshare::withDerivedHint(preferences));
    const ScreenShareList &shares = m.voice.screenShares();
    const bool live = std::any_of(shares.cbegin(), shares.cend(), [](const ScreenShareEntry &share) { return share.isLocal; });
    // A restart happens only while the own share is listed and no start is in progress; otherwise
    // the new preferences apply at the next start.
    if (live && !m.voice.screenShareStarting())
        restartScreenShare();
}

} // namespace mirvane
