/*
 * Builds one translated typing line from the entries, naming each by display name or, failing
 * that, by username.
 */
#include "client/composer/typing_line.h"

#include "client/api/json_read.h"
#include "client/i18n/translate.h"

#include <QStringList>

namespace mirvane {

QString typingLineOf(const QList<QJsonObject> &entries)
{
    QStringList names;
    for (const QJsonObject &entry : entries) {
        // Entries with neither name are dropped before counting, so they never add to the count.
        const QString name = json::text(entry, u"displayName", json::text(entry, u"username"));
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return i18n::translate(QStringLiteral("typing.one"), {{QStringLiteral("name"), names.at(0)}});
    if (names.size() == 2)
        return i18n::translate(QStringLiteral("typing.two"),
                               {{QStringLiteral("first"), names.at(0)}, {QStringLiteral("second"), names.at(1)}});
    // Three or more names give only the count, and no names are shown.
    return i18n::translate(QStringLiteral("typing.many"), {{QStringLiteral("count"), names.size()}});
}

} // namespace mirvane
