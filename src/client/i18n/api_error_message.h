#pragma once
#include <QString>
#include <QVariantMap>

namespace mirvane {

struct ApiError;

namespace i18n {

// The message for a failed REST call: the service's error code when a text exists for it,
// the network text when no reply arrived, else the caller's operation-specific fallback.
QString apiErrorMessage(const ApiError &error, const QString &fallbackKey = QStringLiteral("errors.common.unexpected"),
                        const QVariantMap &params = {});

} // namespace i18n
} // namespace mirvane
