// The member context menu's actions and the kick, timeout and ban dialogs. Role and mute
// changes show at once and are set back when the service refuses them; every failure
// re-fetches the server so the list shows the service's truth.
#include "client/members/members_panel.h"

#include "client/api/json_read.h"
#include "client/api/server_api.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/members/timeout_choice.h"
#include "client/state/permission_rules.h"
#include "client/state/settings_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

#include <QJsonArray>
#include <QPointer>

namespace mirvane {

namespace {
// Argument map for translated toasts, filling the name placeholder with the member's label.
QVariantMap named(const QJsonObject &member) { return {{QStringLiteral("name"), memberLabel(member)}}; }
} // namespace

void MembersPanel::failed(const ApiOutcome &outcome, const QString &fallbackKey)
{
    // With no error present, the outcome is treated as a plain error built from status 200 and an
    // empty body; ended sessions and cancellations raise no toast.
    const ApiError error = outcome.error.value_or(ApiError::fromReply(200, {}));
    if (!error.sessionEnded && !error.cancelled)
        m_deps.toasts.error(i18n::apiErrorMessage(error, fallbackKey));
}

void MembersPanel::toggleRole(const QString &roleId)
{
    // Only one role change may be in flight; a second toggle before the answer is ignored.
    if (m_menuUserId.isEmpty() || !m_menuFlags.manageRoles || !m_savingRoleId.isEmpty())
        return;
    const QStringList before = json::texts(m_menuMember, u"roleIds");
    QStringList after = before;
    // Toggling removes every copy of a held role and appends a missing one: with [a, b], toggling
    // b gives [a], and toggling c gives [a, b, c].
    if (after.contains(roleId))
        after.removeAll(roleId);
    else
        after << roleId;
    // The change is applied to the menu record and the store before the request, so both the menu
    // and the row show it at once.
    m_savingRoleId = roleId;
    emit progressChanged();
    m_menuMember.insert(QStringLiteral("roleIds"), QJsonArray::fromStringList(after));
    emit menuChanged();
    m_deps.workspace.updateMemberRoles(m_serverId, m_menuUserId, after);
    // The coroutine is started without being awaited; it runs until its first suspension and then
    // this method returns.
    sendRoles(m_serverId, m_menuUserId, roleId, before, after);
}

QCoro::Task<void> MembersPanel::sendRoles(QString serverId, QString userId, QString roleId, QStringList before,
                                          QStringList after)
{
    Q_UNUSED(roleId);
    // After the await the panel may be gone or the session replaced; in either case the reply must
    // touch no state.
    QPointer<MembersPanel> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const ApiOutcome outcome = co_await serverApi::updateMemberRoles(m_deps.rest, serverId, userId, after);
    if (!self || !ticket.isCurrent())
        co_return;
    // The progress mark clears on success and failure alike.
    m_savingRoleId.clear();
    emit progressChanged();
    if (outcome.ok())
        co_return;
    // On refusal the store goes back to the earlier roles, and the menu record does too if it is
    // still open on that member.
    m_deps.workspace.updateMemberRoles(serverId, userId, before);
    if (m_menuUserId == userId) {
        m_menuMember.insert(QStringLiteral("roleIds"), QJsonArray::fromStringList(before));
        emit menuChanged();
    }
    failed(outcome, QStringLiteral("moderation.memberRolesUpdateFailed"));
    // The refresh brings the list back to the service's state after any rollback.
    if (m_deps.refreshServer)
        co_await m_deps.refreshServer(serverId);
}

void MembersPanel::toggleServerMute()
{
    // Only one mute change may be in flight at a time.
    if (m_menuUserId.isEmpty() || !m_menuFlags.mute || m_muteSaving)
        return;
    // A record without isMuted counts as unmuted, so the toggle sends true.
    const bool before = json::boolean(m_menuMember, u"isMuted");
    m_muteSaving = true;
    emit progressChanged();
    m_menuMember.insert(QStringLiteral("isMuted"), !before);
    emit menuChanged();
    m_deps.workspace.updateMemberMute(m_serverId, m_menuUserId, !before);
    sendMute(m_serverId, m_menuUserId, before);
}

QCoro::Task<void> MembersPanel::sendMute(QString serverId, QString userId, bool before)
{
    QPointer<MembersPanel> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // The request asks for the opposite of the saved state; a refusal puts the saved state back.
    const ApiOutcome outcome = co_await serverApi::updateMemberMute(m_deps.rest, serverId, userId, !before);
    if (!self || !ticket.isCurrent())
        co_return;
    m_muteSaving = false;
    emit progressChanged();
    if (outcome.ok())
        co_return;
    m_deps.workspace.updateMemberMute(serverId, userId, before);
    if (m_menuUserId == userId) {
        m_menuMember.insert(QStringLiteral("isMuted"), before);
        emit menuChanged();
    }
    failed(outcome, QStringLiteral("moderation.memberMuteUpdateFailed"));
    if (m_deps.refreshServer)
        co_await m_deps.refreshServer(serverId);
}

void MembersPanel::clearTimeout()
{
    // The request is sent only while the member is timed out by the injected clock.
    if (m_menuUserId.isEmpty() || !m_menuFlags.timeout || !menuTimedOut())
        return;
    sendTimeoutClear(m_serverId, m_menuUserId);
}

QCoro::Task<void> MembersPanel::sendTimeoutClear(QString serverId, QString userId)
{
    QPointer<MembersPanel> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    const ApiOutcome outcome = co_await serverApi::clearMemberTimeout(m_deps.rest, serverId, userId);
    if (!self || !ticket.isCurrent())
        co_return;
    if (outcome.ok()) {
        // Nothing changes before the answer; on success the store's timeout end is cleared and a
        // menu still open on that member closes.
        m_deps.workspace.updateMemberTimeout(serverId, userId, {});
        m_deps.toasts.success(i18n::translate(QStringLiteral("moderation.toast.timeoutCleared")));
        if (m_menuUserId == userId)
            closeMenu();
    } else {
        failed(outcome, QStringLiteral("moderation.timeoutLiftFailed"));
    }
    // The server is re-fetched after both success and failure.
    if (m_deps.refreshServer)
        co_await m_deps.refreshServer(serverId);
}

void MembersPanel::message()
{
    if (m_menuUserId.isEmpty() || !m_menuFlags.message)
        return;
    // The id is copied first because closeMenu clears m_menuUserId.
    const QString userId = m_menuUserId;
    closeMenu();
    if (m_deps.openDirectMessage)
        m_deps.openDirectMessage(userId);
}

void MembersPanel::toggleBlock()
{
    // A second toggle on the same user while its block request runs is ignored; the requested
    // state is the opposite of the current one.
    if (m_menuUserId.isEmpty() || !m_menuFlags.block || m_blockingUserId == m_menuUserId || !m_deps.setBlocked)
        return;
    sendBlock(m_menuUserId, !menuBlocked());
}

QCoro::Task<void> MembersPanel::sendBlock(QString userId, bool blocked)
{
    QPointer<MembersPanel> self(this);
    // The mark is set before the await so the view shows progress straight away.
    m_blockingUserId = userId;
    emit progressChanged();
    const bool ok = co_await m_deps.setBlocked(userId, blocked);
    if (!self)
        co_return;
    // The mark is cleared only if it still names this user, since a block started later on another
    // user may have replaced it.
    if (m_blockingUserId == userId) {
        m_blockingUserId.clear();
        emit progressChanged();
    }
    // The menu closes only after a successful change and only if it still shows that user; the
    // callback reports its own failures.
    if (ok && m_menuUserId == userId)
        closeMenu();
}

void MembersPanel::invite(const QString &serverId)
{
    // Only one invite may be in flight; the target server comes from the view's choice among
    // menuInviteTargets.
    if (m_menuUserId.isEmpty() || !m_menuFlags.invite || m_inviteSending || !m_deps.inviteToServer)
        return;
    sendInvite(serverId, m_menuUserId);
}

QCoro::Task<void> MembersPanel::sendInvite(QString targetServerId, QString userId)
{
    QPointer<MembersPanel> self(this);
    m_inviteSending = true;
    emit progressChanged();
    const bool ok = co_await m_deps.inviteToServer(targetServerId, userId);
    if (!self)
        co_return;
    m_inviteSending = false;
    emit progressChanged();
    if (ok && m_menuUserId == userId)
        closeMenu();
}

void MembersPanel::setLocallyMuted(bool muted)
{
    if (m_menuUserId.isEmpty() || !m_menuFlags.localAudio)
        return;
    // The setting takes effect at once; the settings signal rebuilds the rows, and menuChanged
    // refreshes menuLocallyMuted.
    m_deps.settings.setMemberLocallyMuted(m_serverId, m_menuUserId, muted);
    m_deps.toasts.info(i18n::translate(muted ? QStringLiteral("moderation.toast.localMuteEnabled")
                                             : QStringLiteral("moderation.toast.localMuteDisabled"),
                                       named(m_menuMember)));
    emit menuChanged();
}

void MembersPanel::setVolume(double volume)
{
    if (m_menuUserId.isEmpty() || !m_menuFlags.localAudio)
        return;
    // The settings signal for volumes re-notifies the menu through followStores.
    m_deps.settings.setMemberVolume(m_serverId, m_menuUserId, volume);
}

// ---- dialogs ----

void MembersPanel::setDialog(const QString &kind, const QJsonObject &member)
{
    // Opening or closing resets busy and error; a timeout dialog also restarts from the default
    // preset with no custom end, and an empty kind means closed.
    m_dialogKind = kind;
    m_dialogMember = member;
    m_dialogBusy = false;
    m_dialogErrorKey.clear();
    if (kind == u"timeout") {
        m_timeoutPreset = timeoutChoice::defaultPreset;
        m_customEnd.clear();
    }
    emit dialogChanged();
}

void MembersPanel::setDialogBusy(bool busy)
{
    if (busy == m_dialogBusy)
        return;
    m_dialogBusy = busy;
    emit dialogChanged();
}

void MembersPanel::setDialogError(const QString &key)
{
    if (key == m_dialogErrorKey)
        return;
    m_dialogErrorKey = key;
    emit dialogChanged();
}

void MembersPanel::setTimeoutPreset(const QString &preset)
{
    // Unknown presets are ignored, so the property only ever holds one of timeoutChoice's values.
    if (preset == m_timeoutPreset || !timeoutChoice::presets().contains(preset))
        return;
    m_timeoutPreset = preset;
    // Choosing custom keeps an end already entered.
    if (preset == u"custom" && m_customEnd.isEmpty())
        m_customEnd = timeoutChoice::initialCustomEnd(m_deps.now());
    // A new preset clears any earlier validation error.
    m_dialogErrorKey.clear();
    emit dialogChanged();
}

void MembersPanel::setCustomEnd(const QString &text)
{
    if (text == m_customEnd)
        return;
    m_customEnd = text;
    emit dialogChanged();
}

void MembersPanel::openDialog(const QString &kind)
{
    // No dialog opens from a closed menu or while another dialog's request runs.
    if (m_menuUserId.isEmpty() || m_dialogBusy)
        return;
    // The kind must match a flag the menu allowed; any other text is ignored.
    const bool allowed = (kind == u"kick" && m_menuFlags.kick) || (kind == u"ban" && m_menuFlags.ban)
                         || (kind == u"timeout" && m_menuFlags.timeout);
    if (!allowed)
        return;
    // The member is copied first because closeMenu clears m_menuMember.
    const QJsonObject member = m_menuMember;
    closeMenu();
    setDialog(kind, member);
}

void MembersPanel::cancelDialog()
{
    // A busy dialog cannot be cancelled; its request decides how it ends.
    if (!m_dialogBusy && !m_dialogKind.isEmpty())
        setDialog({}, {});
}

void MembersPanel::confirmKick()
{
    if (m_dialogKind == u"kick" && !m_dialogBusy)
        runDialog(m_dialogKind, m_serverId, json::text(m_dialogMember, u"userId"), {});
}

void MembersPanel::applyTimeout(const QString &reason)
{
    if (m_dialogKind != u"timeout" || m_dialogBusy)
        return;
    // An invalid choice shows the inline error and sends nothing.
    if (!timeoutChoice::read(m_timeoutPreset, m_customEnd, reason, m_deps.now())) {
        setDialogError(QStringLiteral("moderation.dialog.timeoutInvalid"));
        return;
    }
    setDialogError({});
    runDialog(m_dialogKind, m_serverId, json::text(m_dialogMember, u"userId"), reason);
}

void MembersPanel::confirmBan(const QString &reason)
{
    if (m_dialogKind == u"ban" && !m_dialogBusy)
        runDialog(m_dialogKind, m_serverId, json::text(m_dialogMember, u"userId"), reason);
}

QCoro::Task<void> MembersPanel::runDialog(QString kind, QString serverId, QString userId, QString reason)
{
    QPointer<MembersPanel> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // The name is taken before any await, since the dialog member can change or be cleared while
    // the request runs.
    const QVariantMap name = named(m_dialogMember);
    // Busy blocks cancelling, opening another dialog and sending again.
    setDialogBusy(true);
    ApiOutcome outcome;
    QString successKey, failureKey;
    std::optional<serverApi::MemberTimeout> timeout;
    if (kind == u"kick") {
        successKey = QStringLiteral("moderation.toast.kickSuccess");
        failureKey = QStringLiteral("moderation.memberKickFailed");
        outcome = co_await serverApi::kickMember(m_deps.rest, serverId, userId);
    } else if (kind == u"ban") {
        successKey = QStringLiteral("moderation.toast.banApplied");
        failureKey = QStringLiteral("moderation.banApplyFailed");
        outcome = co_await serverApi::applyMemberBan(m_deps.rest, serverId, userId, reason.trimmed());
    } else {
        successKey = QStringLiteral("moderation.toast.timeoutApplied");
        failureKey = QStringLiteral("moderation.timeoutApplyFailed");
        // The timeout is read again from the current preset and custom end, and the request is
        // made only when it reads.
        timeout = timeoutChoice::read(m_timeoutPreset, m_customEnd, reason, m_deps.now());
        if (timeout) {
            const serverApi::MemberTimeout request = *timeout;
            outcome = co_await serverApi::applyMemberTimeout(m_deps.rest, serverId, userId, request);
        }
    }
    // A destroyed panel or a replaced session drops the result without touching state.
    if (!self || !ticket.isCurrent())
        co_return;
    if (outcome.ok()) {
        // The store receives the end computed locally from the choice and the clock, as an ISO UTC
        // string with milliseconds.
        if (timeout)
            m_deps.workspace.updateMemberTimeout(
                serverId, userId, timeoutChoice::endOf(*timeout, m_deps.now()).toUTC().toString(Qt::ISODateWithMs));
        m_deps.toasts.success(i18n::translate(successKey, name));
        setDialog({}, {});
    } else {
        // On failure the dialog stays open and leaves busy, so the user can retry or cancel.
        setDialogBusy(false);
        failed(outcome, failureKey);
    }
    if (m_deps.refreshServer)
        co_await m_deps.refreshServer(serverId);
    // After the refresh the panel may be gone; otherwise the menu and dialog follow the refreshed
    // records, so a kicked or banned member's open menu closes.
    if (self)
        followOpenMenuAndDialog();
}

} // namespace mirvane
