#pragma once
#include <QJsonValue>
#include <QString>
#include <optional>

namespace mirvane {

// A host command answers with one JSON value or one plain error text, never both.
struct CommandResult {
    QJsonValue value = QJsonValue(QJsonValue::Null);
    std::optional<QString> error;

    bool ok() const { return !error.has_value(); }
    static CommandResult success(QJsonValue value = QJsonValue(QJsonValue::Null))
    {
        return CommandResult{std::move(value), std::nullopt};
    }
    static CommandResult failure(QString text) { return CommandResult{QJsonValue(QJsonValue::Null), std::move(text)}; }
};

} // namespace mirvane
