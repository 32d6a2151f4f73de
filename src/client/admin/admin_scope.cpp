/*
 * Helpers the server settings tabs share, each reading the workspace and auth stores afresh on
 * every call: the open server's record, the signed-in user's id, that user's member record in a
 * server, a server permission check built from the first two, and turning a failed call into an
 * error toast.
 */
#include "client/admin/admin_scope.h"

#include "client/api/json_read.h"
#include "client/state/store_types.h"
#include "client/i18n/api_error_message.h"
#include "client/i18n/translate.h"
#include "client/state/auth_store.h"
#include "client/state/permission_rules.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"

namespace mirvane::adminScope {

QJsonObject activeServer(const WorkspaceStore &workspace)
{
    // A linear search over the held servers; an empty object when none matches the active id.
    for (const QJsonObject &server : workspace.servers())
        if (recordId(server) == workspace.activeServerId())
            return server;
    return {};
}

QString selfUserId(const AuthStore &auth)
{
    const auto &user = auth.user();
    // An empty id when nobody is signed in.
    return user ? recordId(*user) : QString();
}

QJsonObject memberOf(const WorkspaceStore &workspace, const QString &serverId, const QString &userId)
{
    for (const QJsonObject &member : workspace.members().value(serverId))
        if (json::text(member, u"userId") == userId)
            return member;
    return {};
}

bool may(const WorkspaceStore &workspace, const AuthStore &auth, const QString &permission)
{
    return hasServerPermission(activeServer(workspace), permission, selfUserId(auth));
}

void toastFailure(ToastStore &toasts, const std::optional<ApiError> &error, const QString &fallbackKey)
{
    if (error && (error->sessionEnded || error->cancelled))
        return;
    // With an error, its message is localised with the key as fallback; without one, the key is
    // translated directly.
    toasts.error(error ? i18n::apiErrorMessage(*error, fallbackKey) : i18n::translate(fallbackKey));
}

} // namespace mirvane::adminScope
