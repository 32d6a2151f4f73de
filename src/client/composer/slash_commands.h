#pragma once
#include "client/i18n/language.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Slash commands in a draft: a draft whose first non-blank character is "/" names a
// command. Pure functions of their arguments (the draft is typed by the user, the
// commands come from the service).
namespace mirvane::commands {

inline constexpr int maxSuggestions = 8;

struct ParsedCommand {
    QString name;      // lower-cased, never empty
    QString arguments; // the rest, trimmed
};

bool isCommandMode(const QString &text);
// None when the draft is not in command mode or names no command.
std::optional<ParsedCommand> parseCommand(const QString &text);

// The command word around the caret: [start, end) runs from after the "/" to the first
// white space; `query` is the text from start to the caret, trimmed and lower-cased.
struct CommandWord {
    qsizetype start = 0;
    qsizetype end = 0;
    QString query;
};
// None unless the draft is in command mode and the caret lies inside the word or at its ends.
std::optional<CommandWord> commandWordAt(const QString &text, qsizetype caret);

// Commands matching the query (all for an empty one): names that start with it first,
// then by name, then by bot display name; at most eight.
QList<QJsonObject> suggestCommands(const QList<QJsonObject> &commands, const QString &query,
                                   std::optional<i18n::Language> language = {});
// The commands whose stored name equals the typed (lower-cased) name.
QList<QJsonObject> exactMatches(const QList<QJsonObject> &commands, const QString &name);
// The chosen command when its name still equals the typed name, else the only exact
// match, else none.
std::optional<QJsonObject> resolveCommand(const QList<QJsonObject> &commands, const QString &text,
                                          const QString &chosenId);
// "/name <required> [optional]".
QString commandSyntax(const QJsonObject &command);

struct AppliedCommand {
    QString text;
    qsizetype caret = 0;
};
// Puts the command's name in place of the word, followed by one space, caret after it.
AppliedCommand applyCommand(const QString &text, const CommandWord &word, const QString &name);

} // namespace mirvane::commands
