/*
 * Resolves a link preview by building the ApiRequest directly, so the caller's cancel signal
 * travels with the request to the transport.
 */
#include "client/api/link_preview_api.h"

#include "client/api/api_call.h"

namespace mirvane::linkPreviewApi {

ReplyTask resolve(RestTransport &rest, const QString &url, std::shared_ptr<CancelSignal> cancel)
{
    ApiRequest request;
    request.method = "POST";
    request.path = apicall::path(u"/link-previews/resolve");
    request.body = QJsonObject{{"url", url}};
    request.cancel = std::move(cancel);
    return rest.send(std::move(request));
}

} // namespace mirvane::linkPreviewApi
