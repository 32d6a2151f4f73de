/*
 * Reads and edits slash commands in a draft, always starting from slashIndex, which finds a "/"
 * that is the draft's first non-blank character. parseCommand splits the draft into a lower-cased
 * name and trimmed arguments. commandWordAt gives the word under the caret, suggestCommands ranks
 * command objects against that query, and applyCommand writes a chosen name back. resolveCommand
 * links the parsed name to a command object, preferring an earlier pick by id.
 */
#include "client/composer/slash_commands.h"

#include "client/api/json_read.h"
#include "client/i18n/collation.h"

#include <algorithm>

namespace mirvane::commands {
namespace {

// Gives -1 for an empty or all-blank text.
qsizetype firstNonBlank(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return i;
    }
    return -1;
}

// The "/" that opens the command, or -1.
qsizetype slashIndex(const QString &text)
{
    const qsizetype first = firstNonBlank(text);
    // Leading white space is allowed, so "  /ban" is in command mode while "a /ban" is not.
    return first >= 0 && text.at(first) == u'/' ? first : -1;
}

// Gives the index of the first white space at or after from, or the text size when there is none.
qsizetype wordEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return end;
}

QString lower(const QString &text, std::optional<i18n::Language> language)
{
    return i18n::toLocaleLower(text, language);
}

} // namespace

bool isCommandMode(const QString &text)
{
    return slashIndex(text) >= 0;
}

std::optional<ParsedCommand> parseCommand(const QString &text)
{
    const qsizetype slash = slashIndex(text);
    if (slash < 0)
        return std::nullopt;
    // For "/Ban  joe", end is 4, the name is "ban" and the arguments are "joe".
    const qsizetype end = wordEnd(text, slash + 1);
    // QString::toLower is not locale-aware, unlike the lower() used in suggestCommands.
    const QString name = text.mid(slash + 1, end - slash - 1).trimmed().toLower();
    // A bare "/" or "/ " has an empty name and gives none.
    if (name.isEmpty())
        return std::nullopt;
    return ParsedCommand{name, text.mid(end).trimmed()};
}

std::optional<CommandWord> commandWordAt(const QString &text, qsizetype caret)
{
    const qsizetype slash = slashIndex(text);
    if (slash < 0)
        return std::nullopt;
    const qsizetype start = slash + 1;
    const qsizetype end = wordEnd(text, start);
    // A caret at the word's end still counts, so typing right after the word yields a query; a
    // caret in the arguments gives none.
    if (caret < start || caret > end)
        return std::nullopt;
    // For "/ban" with the caret at 3, the query is "ba".
    return CommandWord{start, end, text.mid(start, caret - start).trimmed().toLower()};
}

QList<QJsonObject> suggestCommands(const QList<QJsonObject> &commands, const QString &query,
                                   std::optional<i18n::Language> language)
{
    struct Entry {
        QJsonObject command;
        QString name;
        bool startsWith;
    };
    QList<Entry> entries;
    for (const QJsonObject &command : commands) {
        const QString name = json::text(command, u"name");
        // With a query, a command is kept when its name contains it or its lower-cased description
        // or bot name does; the name is compared as stored, without lower-casing.
        if (!query.isEmpty()) {
            const bool matches = name.contains(query)
                || lower(json::text(command, u"description"), language).contains(query)
                || lower(json::text(command, u"botDisplayName"), language).contains(query);
            if (!matches)
                continue;
        }
        // startsWith is false for every entry when the query is empty, so the ranking then uses
        // name and bot name alone.
        entries.append({command, name, !query.isEmpty() && name.startsWith(query)});
    }
    // A zero from compareText for equal names passes the tie to the bot display name; stable_sort
    // keeps input order for full ties.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (a.startsWith != b.startsWith)
            return a.startsWith;
        if (const int byName = i18n::compareText(a.name, b.name, language))
            return byName < 0;
        return i18n::compareText(json::text(a.command, u"botDisplayName"), json::text(b.command, u"botDisplayName"),
                                 language) < 0;
    });
    QList<QJsonObject> result;
    // Truncation comes after sorting, so the best-ranked matches are the ones kept.
    for (qsizetype i = 0; i < entries.size() && i < maxSuggestions; ++i)
        result.append(entries.at(i).command);
    return result;
}

QList<QJsonObject> exactMatches(const QList<QJsonObject> &commands, const QString &name)
{
    QList<QJsonObject> result;
    for (const QJsonObject &command : commands) {
        // An empty name matches nothing, even a command whose name is empty.
        if (!name.isEmpty() && json::text(command, u"name") == name)
            result.append(command);
    }
    return result;
}

std::optional<QJsonObject> resolveCommand(const QList<QJsonObject> &commands, const QString &text,
                                          const QString &chosenId)
{
    const std::optional<ParsedCommand> parsed = parseCommand(text);
    if (!parsed)
        return std::nullopt;
    const QList<QJsonObject> matches = exactMatches(commands, parsed->name);
    // The chosen id counts only among exact matches, so a pick whose name no longer equals the
    // typed name is ignored.
    if (!chosenId.isEmpty()) {
        for (const QJsonObject &command : matches) {
            if (json::text(command, u"id") == chosenId)
                return command;
        }
    }
    // Several commands sharing the name, none of them chosen, give none.
    if (matches.size() == 1)
        return matches.first();
    return std::nullopt;
}

QString commandSyntax(const QJsonObject &command)
{
    QString syntax = u'/' + json::text(command, u"name");
    for (const QJsonObject &option : json::objects(command, u"options")) {
        const QString name = json::text(option, u"name");
        // Options "user" (required) and "reason" (optional) give "/ban <user> [reason]".
        syntax += json::boolean(option, u"required") ? QStringLiteral(" <%1>").arg(name)
                                                     : QStringLiteral(" [%1]").arg(name);
    }
    return syntax;
}

AppliedCommand applyCommand(const QString &text, const CommandWord &word, const QString &name)
{
    // The name replaces [start, end) without a new "/", since start lies just after the existing
    // one.
    QString result = text.left(word.start) + name;
    const QString rest = text.mid(word.end);
    // A space is added only when nothing follows or the next character is not white space; an
    // existing space is reused instead.
    if (rest.isEmpty() || !rest.at(0).isSpace())
        result += u' ';
    // "/ba x" with word [1,3) and name "ban" gives "/ban x" and caret 5, just past the existing
    // space.
    const qsizetype caret = result.size() + (rest.isEmpty() || !rest.at(0).isSpace() ? 0 : 1);
    result += rest;
    return {result, caret};
}

} // namespace mirvane::commands
