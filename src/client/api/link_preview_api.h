#pragma once
#include "client/api/api_types.h"

#include <QString>
#include <memory>

// Link preview resolution.
namespace mirvane::linkPreviewApi {

// `cancel` lets a superseded resolution be abandoned.
ReplyTask resolve(RestTransport &rest, const QString &url, std::shared_ptr<CancelSignal> cancel);

} // namespace mirvane::linkPreviewApi
