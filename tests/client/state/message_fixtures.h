/*
 * Builds message records for store tests whose `createdAt` comes from the number in the id, so
 * ordering by id and ordering by time agree. `message()` makes one record, `messages()` makes them
 * in the given order, and `idsOf()` reads the ids back for comparison.
 */
#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Messages for store tests: "m<N>" is created N minutes after a fixed time.
namespace mirvane::fixtures {

inline QString timeAt(int minute)
{
    // Returns UTC ISO text with milliseconds, offset from a fixed base. For example, minute 5 adds
    // 300 seconds.
    return QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC).addSecs(minute * 60).toString(Qt::ISODateWithMs);
}

inline QJsonObject message(const QString &id, const QString &listMember = QStringLiteral("channelId"),
                           const QString &listId = QStringLiteral("c1"), const QString &content = QString())
{
    // Content defaults to the id. For "m12", `mid(1)` gives "12", so the record is created 12
    // minutes after the base. A non-numeric tail converts to 0, the base time itself.
    return QJsonObject{{QStringLiteral("id"), id},
                       {listMember, listId},
                       {QStringLiteral("authorId"), QStringLiteral("u1")},
                       {QStringLiteral("content"), content.isEmpty() ? id : content},
                       {QStringLiteral("createdAt"), timeAt(id.mid(1).toInt())}};
}

inline QList<QJsonObject> messages(const QStringList &ids, const QString &listMember = QStringLiteral("channelId"),
                                   const QString &listId = QStringLiteral("c1"))
{
    QList<QJsonObject> list;
    for (const QString &id : ids)
        list.append(message(id, listMember, listId));
    return list;
}

inline QStringList idsOf(const QList<QJsonObject> &list)
{
    QStringList ids;
    for (const QJsonObject &record : list)
        ids.append(record.value(u"id").toString());
    return ids;
}

} // namespace mirvane::fixtures
