/*
 * Filters every URL the QML engine resolves. Non-string loads such as code pass only for the qrc
 * and file schemes. URL strings pass when empty or allowed by the policy. Anything else is logged
 * without its query or user info and resolves to an empty URL.
 */
#include "host/content_url_interceptor.h"

#include "host/host_log.h"

namespace mirvane::host {

QUrl ContentUrlInterceptor::intercept(const QUrl &url, DataType type)
{
    if (type != UrlString) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file"))
            return url;
    } else if (url.isEmpty() || m_policy.allows(url)) {
        return url;
    }
    qCWarning(lcAppLib) << "content policy refused" << url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    return QUrl();
}

} // namespace mirvane::host
