#pragma once
#include "host/content_policy.h"

#include <QQmlAbstractUrlInterceptor>

namespace mirvane::host {

// Applies the content policy to every address the client UI's QML engine resolves, not
// only to network loads: an avatar or icon address from the service that names a file:
// (or any other scheme the policy does not allow) resolves to nothing and is never read.
// Code the engine loads (QML, JavaScript, qmldir) comes from our resources (qrc:) and
// Qt's installed modules (file:) and is left alone.
class ContentUrlInterceptor final : public QQmlAbstractUrlInterceptor {
public:
    explicit ContentUrlInterceptor(ContentPolicy policy) : m_policy(std::move(policy)) {}

    QUrl intercept(const QUrl &url, DataType type) override;

private:
    const ContentPolicy m_policy;
};

} // namespace mirvane::host
