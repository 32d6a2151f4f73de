/*
 * Checks command arguments against their declared shapes and reads them once checked.
 * validateArguments must run first, because the readers check nothing and fall back to Qt's
 * defaults (empty string, false, empty map or bytes) for anything that is absent or of another
 * type.
 */
#include "host/bridge/command_arguments.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace mirvane {

namespace {

// JSON numbers arrive as doubles, so a byte must be a whole number from 0 to 255: 255 passes,
// while 3.5 and -1 do not.
bool isByte(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= 255 && std::floor(number) == number;
}

bool hasType(const QJsonValue &value, ArgumentType type)
{
    switch (type) {
    case ArgumentType::String:
        return value.isString();
    case ArgumentType::Boolean:
        return value.isBool();
    // An empty object passes; a single non-string value, null included, refuses the whole map.
    case ArgumentType::StringMap: {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(), [](const QJsonValue &v) { return v.isString(); });
    }
    // An empty array passes as zero bytes.
    case ArgumentType::ByteList: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return isByte(v); });
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace

QString missingArgumentError(const QString &name)
{
    return QStringLiteral("Eksik komut argümanı: %1").arg(name);
}

QString invalidArgumentError(const QString &name)
{
    return QStringLiteral("Geçersiz komut argümanı: %1").arg(name);
}

std::optional<QString> validateArguments(const QList<ArgumentShape> &specs, const QJsonObject &args)
{
    for (const ArgumentShape &argument : specs) {
        const auto it = args.constFind(argument.name);
        // A member set to null is present, so {"url": null} is reported as invalid, not missing.
        if (it == args.constEnd() || it->isUndefined())
            return missingArgumentError(argument.name);
        if (!hasType(*it, argument.type))
            return invalidArgumentError(argument.name);
    }
    return std::nullopt;
}

QString stringArgument(const QJsonObject &args, const QString &name)
{
    return args.value(name).toString();
}

bool booleanArgument(const QJsonObject &args, const QString &name)
{
    return args.value(name).toBool();
}

QList<std::pair<QString, QString>> stringMapArgument(const QJsonObject &args, const QString &name)
{
    const QJsonObject object = args.value(name).toObject();
    QList<std::pair<QString, QString>> entries;
    entries.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        entries.append({it.key(), it->toString()});
    return entries;
}

QByteArray byteListArgument(const QJsonObject &args, const QString &name)
{
    const QJsonArray array = args.value(name).toArray();
    QByteArray bytes;
    bytes.reserve(array.size());
    for (const QJsonValue &value : array)
        bytes.append(char(quint8(value.toInt())));
    return bytes;
}

} // namespace mirvane
