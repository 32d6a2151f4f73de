#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace mirvane {

enum class ArgumentType {
    String,
    Boolean,
    StringMap,  // an object whose values are all strings
    ByteList,   // an array of integers 0 to 255
};

struct ArgumentShape {
    QString name;
    ArgumentType type;
};

// The bridge's own error texts for arguments it refuses before a command runs.
QString missingArgumentError(const QString &name);
QString invalidArgumentError(const QString &name);

// Checks every declared argument in order; the first problem gives its error text.
// Members that are not declared are ignored.
std::optional<QString> validateArguments(const QList<ArgumentShape> &specs, const QJsonObject &args);

// Readers for arguments that passed validation.
QString stringArgument(const QJsonObject &args, const QString &name);
bool booleanArgument(const QJsonObject &args, const QString &name);
QList<std::pair<QString, QString>> stringMapArgument(const QJsonObject &args, const QString &name);
QByteArray byteListArgument(const QJsonObject &args, const QString &name);

} // namespace mirvane
