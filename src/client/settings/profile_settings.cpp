/*
 * Backs the profile tab by keeping an editable display-name field, the blocked-users model and
 * actions that change the user through the API. Each action sets its own busy flag, awaits the
 * request and then writes the reply's fields into the auth store's user. The auth store's
 * userChanged in turn refills the name field. Before each await a session ticket and a QPointer
 * are taken. If the object is gone or the session has ended when the await returns, the action
 * stops without touching state or showing toasts.
 */
#include "client/settings/profile_settings.h"

#include "client/settings/settings_failures.h"
#include "client/api/friends_api.h"
#include "client/api/json_read.h"
#include "client/api/user_api.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/friends_refresh.h"
#include "client/state/friends_store.h"
#include "client/state/toast_store.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

namespace mirvane {

using settingsfailure::quiet;

ProfileSettings::ProfileSettings(ProfileSettingsDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // The blocked list is filled now and again on every change in the friends store, so it never
    // waits for the first signal.
    m_blocked.setRecords(m_deps.friends.blockedUsers());
    connect(&m_deps.friends, &FriendsStore::blockedUsersChanged, this,
            [this] { m_blocked.setRecords(m_deps.friends.blockedUsers()); });
    connect(&m_deps.auth, &AuthStore::userChanged, this, &ProfileSettings::followUser);
    refill();
}

QString ProfileSettings::userName() const
{
    return m_deps.auth.user() ? json::text(*m_deps.auth.user(), u"displayName") : QString();
}

bool ProfileSettings::allowDirectMessages() const
{
    // With no signed-in user this reads as allowed.
    return m_deps.auth.user() ? json::boolean(*m_deps.auth.user(), u"allowDirectMessagesFromNonFriends", true) : true;
}

bool ProfileSettings::hasAvatar() const
{
    return m_deps.auth.user() && !json::text(*m_deps.auth.user(), u"avatarUrl").isEmpty();
}

void ProfileSettings::setDisplayName(const QString &name)
{
    // Text beyond nameLimit characters is cut off. An equal result emits nothing.
    const QString limited = name.left(nameLimit);
    if (limited == m_displayName)
        return;
    m_displayName = limited;
    emit displayNameChanged();
}

void ProfileSettings::refill()
{
    // m_shownUserName remembers the name the field was last filled from. followUser compares
    // against it, so an edit in progress survives unrelated user updates.
    m_shownUserName = userName();
    setDisplayName(m_shownUserName);
}

void ProfileSettings::followUser()
{
    emit userChanged();
    // Only a change of the name itself refills the field (an avatar change keeps the edit).
    if (userName() != m_shownUserName)
        refill();
}

// The flag is passed by pointer so that every busy state shares one busyChanged signal and the
// no-change check.
void ProfileSettings::setBusy(bool *flag, bool busy)
{
    if (*flag == busy)
        return;
    *flag = busy;
    emit busyChanged();
}

void ProfileSettings::applyNameAndAvatar(const QJsonValue &answer)
{
    // A reply that is not an object changes nothing.
    if (!answer.isObject())
        return;
    const QJsonObject user = answer.toObject();
    QJsonObject partial;
    // Only the keys the reply carries are copied. A null avatarUrl is kept as null, so a removed
    // avatar clears the stored one.
    if (user.contains(QLatin1String("displayName")))
        partial.insert(QStringLiteral("displayName"), json::text(user, u"displayName"));
    if (user.contains(QLatin1String("avatarUrl")))
        partial.insert(QStringLiteral("avatarUrl"), json::textOrNull(user, u"avatarUrl"));
    if (!partial.isEmpty())
        m_deps.auth.updateUser(partial);
}

QCoro::Task<bool> ProfileSettings::saveDisplayName()
{
    if (!canSaveName())
        co_return false;
    QPointer<ProfileSettings> self(this);
    // The ticket is taken before the request. If the session ends during the await, isCurrent
    // turns false and the reply is dropped.
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    userApi::UserUpdate update;
    // Only the trimmed name is sent. The field itself keeps what was typed.
    update.displayName = m_displayName.trimmed();
    setBusy(&m_savingName, true);
    emit displayNameChanged();
    const ApiReply reply = co_await userApi::updateMe(m_deps.rest, update);
    if (!self || !ticket.isCurrent())
        co_return false;
    setBusy(&m_savingName, false);
    emit displayNameChanged();
    if (!reply.ok()) {
        // quiet errors end the save without a toast.
        if (!quiet(reply.error))
            m_deps.toasts.error(settingsfailure::text(reply.error, QStringLiteral("settings.toast.profileUpdateFailed")));
        co_return false;
    }
    // Writing the reply into the auth store fires userChanged. The field is refilled only if the
    // saved name differs from m_shownUserName.
    applyNameAndAvatar(reply.body);
    m_deps.toasts.success(i18n::translate(QStringLiteral("settings.toast.profileUpdated")));
    co_return true;
}

QCoro::Task<bool> ProfileSettings::uploadAvatarFile(QString path)
{
    const QFileInfo info(path);
    // This rejects a second upload while one runs, an empty path, and anything that is not a
    // regular file.
    if (m_avatarBusy || path.isEmpty() || !info.isFile())
        co_return false;
    QPointer<ProfileSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    UploadFile file;
    file.fileName = info.fileName();
    file.contentType = QMimeDatabase().mimeTypeForFile(info).name();
    file.size = info.size();
    setBusy(&m_avatarBusy, true);

    // failed stays true unless the finalize step succeeds. error holds the error of the last
    // request that ran and picks the toast text.
    std::optional<ApiError> error;
    bool failed = true;
    const ApiReply created = co_await userApi::createAvatarUploadSession(m_deps.rest, file);
    if (!self || !ticket.isCurrent())
        co_return false;
    // A session exists only when the create request succeeded and its body reads as an upload
    // session.
    const std::optional<UploadSession> session = created.ok() ? readUploadSession(created.body) : std::nullopt;
    error = created.error;
    if (session) {
        const std::optional<QString> stored = co_await m_deps.upload(*session, path, file.fileName);
        if (!self || !ticket.isCurrent())
            co_return false;
        // Only when the upload returns none is the upload finalized, using the session's
        // objectKey. A returned text skips finalizing and leaves failed set.
        if (!stored) {
            const ApiReply finalized = co_await userApi::finalizeAvatarUpload(m_deps.rest, session->objectKey);
            if (!self || !ticket.isCurrent())
                co_return false;
            error = finalized.error;
            if (finalized.ok()) {
                failed = false;
                applyNameAndAvatar(finalized.body);
            }
        }
    }
    // The busy flag is cleared on every path that reaches here, before the toast is shown.
    setBusy(&m_avatarBusy, false);
    if (failed) {
        if (!quiet(error))
            m_deps.toasts.error(settingsfailure::text(error, QStringLiteral("settings.toast.avatarUpdateFailed")));
        co_return false;
    }
    m_deps.toasts.success(i18n::translate(QStringLiteral("settings.toast.avatarUpdated")));
    co_return true;
}

QCoro::Task<bool> ProfileSettings::deleteAvatar()
{
    // Nothing happens without a current avatar or while another avatar action runs.
    if (m_avatarBusy || !hasAvatar())
        co_return false;
    QPointer<ProfileSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    setBusy(&m_avatarBusy, true);
    const ApiReply reply = co_await userApi::deleteAvatar(m_deps.rest);
    if (!self || !ticket.isCurrent())
        co_return false;
    setBusy(&m_avatarBusy, false);
    if (!reply.ok()) {
        if (!quiet(reply.error))
            m_deps.toasts.error(settingsfailure::text(reply.error, QStringLiteral("settings.toast.avatarRemoveFailed")));
        co_return false;
    }
    applyNameAndAvatar(reply.body);
    m_deps.toasts.success(i18n::translate(QStringLiteral("settings.toast.avatarRemoved")));
    co_return true;
}

QCoro::Task<bool> ProfileSettings::switchDirectMessages()
{
    if (m_directMessagesSaving || !m_deps.auth.user())
        co_return false;
    QPointer<ProfileSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    userApi::UserUpdate update;
    // The request asks for the opposite of the value currently stored on the user.
    update.allowDirectMessagesFromNonFriends = !allowDirectMessages();
    setBusy(&m_directMessagesSaving, true);
    const ApiReply reply = co_await userApi::updateMe(m_deps.rest, update);
    if (!self || !ticket.isCurrent())
        co_return false;
    setBusy(&m_directMessagesSaving, false);
    if (!reply.ok()) {
        if (!quiet(reply.error))
            m_deps.toasts.error(i18n::translate(QStringLiteral("settings.toast.directMessagesFailed")));
        co_return false;
    }
    // The answer's value is what holds, whatever was asked for.
    const bool allowed = json::boolean(reply.body.toObject(), u"allowDirectMessagesFromNonFriends",
                                       *update.allowDirectMessagesFromNonFriends);
    QJsonObject partial;
    partial.insert(QStringLiteral("allowDirectMessagesFromNonFriends"), allowed);
    m_deps.auth.updateUser(partial);
    m_deps.toasts.success(i18n::translate(allowed ? QStringLiteral("settings.toast.directMessagesEnabled")
                                                  : QStringLiteral("settings.toast.directMessagesDisabled")));
    co_return true;
}

QCoro::Task<bool> ProfileSettings::unblockUser(QString userId)
{
    if (!m_unblockingUserId.isEmpty() || userId.isEmpty())
        co_return false;
    QString name;
    // The name is read before the request, because the refresh afterwards may drop the entry from
    // the blocked list. displayName falls back to username, and the last matching entry wins.
    for (const QJsonObject &entry : m_deps.friends.blockedUsers()) {
        if (json::text(entry, u"userId") == userId)
            name = json::text(entry, u"displayName", json::text(entry, u"username"));
    }
    QPointer<ProfileSettings> self(this);
    const SessionTicket ticket = m_deps.rest.sessionTicket();
    // A non-empty m_unblockingUserId marks the one unblock that is in progress and blocks a second
    // one.
    m_unblockingUserId = userId;
    emit busyChanged();
    const ApiOutcome outcome = co_await friendsApi::unblockUser(m_deps.rest, userId);
    if (!self || !ticket.isCurrent())
        co_return false;
    if (outcome.ok()) {
        // After a successful unblock, the friends overview is refreshed before the busy mark is
        // cleared. The ticket is checked again after this second await.
        co_await refreshFriendsOverview(m_deps.friends, m_deps.rest);
        if (!self || !ticket.isCurrent())
            co_return false;
    }
    m_unblockingUserId.clear();
    emit busyChanged();
    if (!outcome.ok()) {
        if (!quiet(outcome.error))
            m_deps.toasts.error(i18n::translate(QStringLiteral("settings.toast.unblockFailed")));
        co_return false;
    }
    // The toast names the user, or shows an empty name if the id was not found in the blocked
    // list.
    QVariantMap params;
    params.insert(QStringLiteral("name"), name);
    m_deps.toasts.success(i18n::translate(QStringLiteral("settings.toast.unblockSuccess"), params));
    co_return true;
}

} // namespace mirvane
