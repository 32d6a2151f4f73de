#pragma once

#include "core/reply.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace mirvane::devservice {

// Reads typed members of a request body and remembers the first member of a wrong type,
// so that a handler can refuse the whole request before changing anything.
class BodyReader
{
public:
    explicit BodyReader(const QJsonObject &body, QString errorCode = QStringLiteral("request.invalid"));

    bool has(const QString &key) const;     // present and not null
    bool present(const QString &key) const { return m_body.contains(key); }
    // Absent and null read as the fallback; any other non-text value is a type error.
    QString text(const QString &key, const QString &fallback = {});
    std::optional<QString> optionalText(const QString &key); // nullopt when absent or null
    bool boolean(const QString &key, bool fallback = false);
    std::optional<double> optionalNumber(const QString &key);
    QStringList textList(const QString &key);
    QJsonArray objectList(const QString &key);

    bool failed() const { return m_badField.has_value(); }
    Reply error() const;

private:
    void fail(const QString &key);

    QJsonObject m_body;
    QString m_code;
    std::optional<QString> m_badField; // a member may have an empty name
};

} // namespace mirvane::devservice
