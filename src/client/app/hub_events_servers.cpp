// Server structure, removal, moderation and account events.
#include "client/app/hub_events.h"

#include "client/api/json_read.h"
#include "client/app/voice_actions.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/toast_store.h"
#include "client/state/voice_store.h"
#include "client/state/workspace_store.h"

#include <QDebug>
#include <QPointer>

namespace mirvane {

namespace {

bool listsServer(const WorkspaceStore &workspace, const QString &serverId)
{
    // A linear scan that compares each listed server's id text.
    for (const QJsonObject &server : workspace.servers()) {
        if (json::text(server, u"id") == serverId)
            return true;
    }
    return false;
}

} // namespace

// Layout, roles, members or settings changed: the whole structure is loaded again.
void HubEvents::onServerChanged(const QJsonObject &payload)
{
    // Four events share this handler, so it reads only the serverId they have in common.
    const QString serverId = hubevent::id(payload, u"serverId");
    // Only servers the user has: an unknown id would fill the maps for a server not on the rail.
    if (!serverId.isEmpty() && listsServer(m.workspace, serverId))
        refreshServer(serverId);
}

void HubEvents::onServerRemoved(const QJsonObject &payload)
{
    const QString serverId = hubevent::id(payload, u"serverId");
    // Unlike onServerChanged, this does not check that the server is listed; for an unknown id
    // dropServer finds no channels and only leaves and removes by id.
    if (!serverId.isEmpty())
        dropServer(serverId);
}

void HubEvents::onServerBanStateChanged(const QJsonObject &payload)
{
    const QString serverId = hubevent::id(payload, u"serverId");
    const QString me = this->me();
    // Only the user's own ban matters; a ban of another member is ignored here.
    if (serverId.isEmpty() || me.isEmpty() || hubevent::id(payload, u"userId") != me)
        return;
    // A missing or non-boolean isActive counts as false, and a false value does nothing.
    if (json::optionalBoolean(payload, u"isActive").value_or(false))
        dropServer(serverId);
}

void HubEvents::onServerMuteStateChanged(const QJsonObject &payload)
{
    const QString serverId = hubevent::id(payload, u"serverId");
    // Without a boolean isMuted the event is dropped.
    const std::optional<bool> muted = json::optionalBoolean(payload, u"isMuted");
    if (serverId.isEmpty() || !muted)
        return;
    if (const QString me = this->me(); !me.isEmpty())
        m.workspace.updateMemberMute(serverId, me, *muted);
    // Voice mute is synced even when there is no stored user record.
    m.voiceActions.syncServerVoiceMuteState(serverId, *muted);
}

void HubEvents::onServerTextMuteStateChanged(const QJsonObject &payload)
{
    const QString serverId = hubevent::id(payload, u"serverId");
    const std::optional<bool> muted = json::optionalBoolean(payload, u"isTextMuted");
    const QString me = this->me();
    // Applies only to the signed-in user, whose id comes from the session record.
    if (!serverId.isEmpty() && muted && !me.isEmpty())
        m.workspace.updateMemberTextMute(serverId, me, *muted);
}

void HubEvents::onServerTimeoutStateChanged(const QJsonObject &payload)
{
    const QString serverId = hubevent::id(payload, u"serverId");
    const QString userId = hubevent::id(payload, u"userId");
    const QJsonValue until = payload.value(u"timedOutUntil");
    // Text sets the timeout, null or absence lifts it; anything else is not a time.
    if (serverId.isEmpty() || userId.isEmpty() || !(until.isString() || until.isNull() || until.isUndefined()))
        return;
    // toString gives an empty string for null or absence, and that empty string lifts the timeout.
    // Unlike the mute events, this applies to any user id.
    m.workspace.updateMemberTimeout(serverId, userId, until.toString());
}

void HubEvents::onVoiceChannelMoveRequested(const QJsonObject &payload)
{
    const QString from = hubevent::id(payload, u"fromChannelId");
    const QString to = hubevent::id(payload, u"toChannelId");
    if (from.isEmpty() || to.isEmpty())
        return;
    // The move happens only when the user's active voice session is the from channel.
    if (m.voice.activeScope() == QLatin1String("channel") && m.voice.activeChannelId() == from)
        forcedVoiceMove(to);
}

QCoro::Task<void> HubEvents::forcedVoiceMove(QString toChannelId)
{
    // Taken before the await, so a failure that arrives after destruction shows no toast.
    QPointer<HubEvents> self(this);
    const bool joined = co_await m.voiceActions.joinVoiceChannel(toChannelId);
    // A successful join ends quietly.
    if (joined || !self)
        co_return;
    // A failure is logged and shown as a translated error toast.
    qWarning().noquote() << "[signalr] forced voice move failed";
    m.toasts.error(i18n::translate(QStringLiteral("signalr.voiceMoveFailed")));
}

void HubEvents::onPlatformAccessRevoked(const QJsonObject &)
{
    // The payload is not read; the auth store is asked to sign the user out.
    m.auth.requestLogout();
}

} // namespace mirvane
