#pragma once
#include "client/api/api_types.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// What the server settings tabs share: the open server, the user and their member record,
// and how a failed call reaches the user.
namespace mirvane {

class AuthStore;
class ToastStore;
class WorkspaceStore;

namespace adminScope {

QJsonObject activeServer(const WorkspaceStore &workspace);
QString selfUserId(const AuthStore &auth);
// The user's member record in the server, or empty.
QJsonObject memberOf(const WorkspaceStore &workspace, const QString &serverId, const QString &userId);
bool may(const WorkspaceStore &workspace, const AuthStore &auth, const QString &permission);

// An error toast with the service's localised message, else the fallback text; nothing for
// a call the session ended or cancelled.
void toastFailure(ToastStore &toasts, const std::optional<ApiError> &error, const QString &fallbackKey);

} // namespace adminScope
} // namespace mirvane
