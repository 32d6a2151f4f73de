/*
 * Type-checks members of a parsed JSON body one call at a time. On a type mismatch, each getter
 * returns its fallback and records the member's name, and error() turns the first recorded name
 * into a bad-request reply. Handlers read every member first and then test failed(), so a partly
 * valid body changes nothing.
 */
#include "core/body_reader.h"

#include <QJsonArray>

namespace mirvane::devservice {

BodyReader::BodyReader(const QJsonObject &body, QString errorCode)
    : m_body(body), m_code(std::move(errorCode))
{
}

bool BodyReader::has(const QString &key) const
{
    // Unlike present(), this treats a member set to null as missing.
    return m_body.contains(key) && !m_body.value(key).isNull();
}

QString BodyReader::text(const QString &key, const QString &fallback)
{
    const auto value = optionalText(key);
    return value ? *value : fallback;
}

std::optional<QString> BodyReader::optionalText(const QString &key)
{
    const QJsonValue value = m_body.value(key);
    // Absent and null both mean not given, and neither is an error.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A number or object under a text key records the failure and then reads as absent.
    if (!value.isString()) {
        fail(key);
        return std::nullopt;
    }
    return value.toString();
}

bool BodyReader::boolean(const QString &key, bool fallback)
{
    const QJsonValue value = m_body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool()) {
        fail(key);
        return fallback;
    }
    return value.toBool();
}

std::optional<double> BodyReader::optionalNumber(const QString &key)
{
    const QJsonValue value = m_body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // JSON numbers are all doubles, so integers pass, while numeric strings such as "5" fail.
    if (!value.isDouble()) {
        fail(key);
        return std::nullopt;
    }
    return value.toDouble();
}

QStringList BodyReader::textList(const QString &key)
{
    const QJsonValue value = m_body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray()) {
        fail(key);
        return {};
    }
    QStringList out;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString()) {
            fail(key);
            // One non-text item fails the whole list, which then reads as empty.
            return {};
        }
        out << item.toString();
    }
    return out;
}

QJsonArray BodyReader::objectList(const QString &key)
{
    const QJsonValue value = m_body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray()) {
        fail(key);
        return {};
    }
    // Every item is checked before the array is returned, so a caller never receives a partly
    // checked list.
    for (const QJsonValue &item : value.toArray())
        if (!item.isObject()) {
            fail(key);
            return {};
        }
    return value.toArray();
}

void BodyReader::fail(const QString &key)
{
    // Only the first bad member is kept. For {"a": 1, "b": 2} read as text, a then b, the error
    // names 'a'.
    if (!m_badField)
        m_badField = key;
}

Reply BodyReader::error() const
{
    const QString field = m_badField.value_or(QString());
    return errors::badRequest(m_code, QStringLiteral("The member '%1' has the wrong type.").arg(field),
                              QJsonObject{{"field", field}});
}

} // namespace mirvane::devservice
