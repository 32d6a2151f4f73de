/*
 * Turns an ApiError into user text. It tries a translation for the error's code first, then the
 * network text, then the caller's fallback key.
 */
#include "client/i18n/api_error_message.h"

#include "client/api/rest_transport.h"
#include "client/i18n/text_template.h"
#include "client/i18n/translate.h"

namespace mirvane::i18n {

namespace {

// Metadata as parameters: numbers stay numbers, every other value becomes text.
QVariantMap metadataParams(const QJsonObject &metadata)
{
    QVariantMap params;
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        // A number stays a double so the template gets it as a number; null and undefined values
        // are left out rather than passed as text.
        if (it->isDouble())
            params.insert(it.key(), it->toDouble());
        else if (!it->isNull() && !it->isUndefined())
            params.insert(it.key(), parameterText(it->toVariant()));
    }
    return params;
}

} // namespace

QString apiErrorMessage(const ApiError &error, const QString &fallbackKey, const QVariantMap &params)
{
    if (error.code) {
        const QString key = QStringLiteral("errors.api.") + *error.code;
        const QString message = translate(key, metadataParams(error.metadata.value_or(QJsonObject())));
        // A result equal to the key is taken to mean that no text exists for this code.
        if (message != key)
            return message;
    }
    // The network text replaces the fallback only when no reply arrived at all.
    if (!error.receivedReply())
        return translate(QStringLiteral("errors.common.network"));
    return translate(fallbackKey, params);
}

} // namespace mirvane::i18n
