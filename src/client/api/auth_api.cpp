#include "client/api/auth_api.h"

#include "client/api/api_call.h"

#include <QJsonArray>

namespace mirvane::authApi {

using namespace apicall;

QCoro::Task<ApiReply> register_(RestTransport &rest, const Registration &registration)
{
    QJsonArray accepted;
    for (const LegalAcceptance &document : registration.acceptedLegalDocuments)
        accepted.append(QJsonObject{{"slug", document.slug},
                                    {"version", document.version}});
    QJsonObject body{{"username", registration.username},
                     {"email", registration.email},
                     {"password", registration.password},
                     {"acceptedLegalDocuments", accepted}};
    const QString displayName = registration.displayName.trimmed();
    if (!displayName.isEmpty())
        body.insert("displayName", displayName);
    return rest.send(request("POST", path(u"/auth/register"), body));
}

QCoro::Task<ApiReply> login(RestTransport &rest, const QString &identifier, const QString &password)
{
    return rest.send(request("POST", path(u"/auth/login"),
                             QJsonObject{{"identifier", identifier},
                                         {"password", password}}));
}

QCoro::Task<ApiReply> exchangeHandoff(RestTransport &rest, const QString &code)
{
    return rest.send(request("POST", path(u"/auth/handoff/exchange"), QJsonObject{{"code", code}}));
}

QCoro::Task<ApiReply> refresh(RestTransport &rest, const QString &refreshToken)
{
    return rest.send(request("POST", path(u"/auth/refresh"), QJsonObject{{"token", refreshToken}}));
}

} // namespace mirvane::authApi

namespace mirvane::legalApi {

QCoro::Task<ApiReply> getCatalog(RestTransport &rest)
{
    return rest.send(apicall::request("GET", apicall::path(u"/legal/catalog")));
}

} // namespace mirvane::legalApi
