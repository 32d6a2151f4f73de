/*
 * Builds the sign-up and sign-in requests. Each is a POST with a JSON body sent through
 * apicall::call, and each reply body is handed back unchanged.
 */
#include "client/api/auth_api.h"

#include "client/api/api_call.h"

#include <QJsonArray>

namespace mirvane::authApi {

using namespace apicall;

ReplyTask register_(RestTransport &rest, const Registration &registration)
{
    // Each accepted document becomes a slug/version object, kept in the given order. An empty list
    // sends an empty array.
    QJsonArray accepted;
    for (const LegalAcceptance &document : registration.acceptedLegalDocuments)
        accepted.append(QJsonObject{{"slug", document.slug},
                                    {"version", document.version}});
    QJsonObject body{{"username", registration.username},
                     {"email", registration.email},
                     {"password", registration.password},
                     {"acceptedLegalDocuments", accepted}};
    // Only the display name is trimmed, and it is left out entirely when blank. The other fields
    // are sent exactly as entered.
    const QString displayName = registration.displayName.trimmed();
    if (!displayName.isEmpty())
        body.insert("displayName", displayName);
    return call(rest, "POST", path(u"/auth/register"), body);
}

ReplyTask login(RestTransport &rest, const QString &identifier, const QString &password)
{
    return call(rest, "POST", path(u"/auth/login"),
                QJsonObject{{"identifier", identifier}, {"password", password}});
}

ReplyTask exchangeHandoff(RestTransport &rest, const QString &code)
{
    return call(rest, "POST", path(u"/auth/handoff/exchange"), QJsonObject{{"code", code}});
}

ReplyTask refresh(RestTransport &rest, const QString &refreshToken)
{
    return call(rest, "POST", path(u"/auth/refresh"), QJsonObject{{"token", refreshToken}});
}

} // namespace mirvane::authApi

