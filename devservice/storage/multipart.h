#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace mirvane::devservice {

struct FormPart
{
    QByteArray name;
    QByteArray fileName; // empty for plain fields
    QByteArray contentType;
    QByteArray data;
};

// Parses a multipart/form-data body; nullopt when the body does not follow the boundary.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace mirvane::devservice
