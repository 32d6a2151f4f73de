#pragma once

#include "core/reply.h"
#include "core/request_context.h"

#include <QJsonObject>
#include <optional>

namespace mirvane::devservice {

class Service;

// An upload session for an image (avatar, icon, background, emoji) from a request body of
// {fileName, contentType, size}; a reply with `errorCode` when the request does not fit.
std::optional<Reply> imageUploadSession(Service &service, RequestContext &context, const QString &purpose,
                                        const QString &scopeId, const QString &errorCode, QJsonObject &session);

} // namespace mirvane::devservice
